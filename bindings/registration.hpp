#pragma once
// What each area of the module adds at start-up, each defined in its bindings/<area>/register.cpp. module.cpp
// calls these in the order the module's members must appear in `__all__`.
#include "bindings/py/module.hpp"

namespace ombrelix::bindings {

// The module functions version, full_version and activate_log.
void register_lib(py::ModuleBuilder& module);

// Submodule bodies.
void register_implementations(py::ModuleBuilder& module);
void register_fee(py::ModuleBuilder& module);
void register_execution_cost(py::ModuleBuilder& module);
void register_dalvorin(py::ModuleBuilder& module);
void register_calibration(py::ModuleBuilder& module);
void register_mc_stats(py::ModuleBuilder& module);
void register_risk_metrics(py::ModuleBuilder& module);
void register_test_common(py::ModuleBuilder& module);

}  // namespace ombrelix::bindings
