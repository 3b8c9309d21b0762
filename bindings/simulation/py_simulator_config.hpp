#pragma once
// The Python class SimulatorConfig: one configuration file read from JSON or YAML, with the protocol
// factories a script adds, from which `build` makes a simulator.
#include "bindings/py/classes.hpp"
#include "ombrelix/config/config_file.hpp"

namespace ombrelix::bindings {

struct PySimulatorConfig {
    config::ConfigFile config_file;
};

}  // namespace ombrelix::bindings

template <>
ombrelix::py::ClassDef ombrelix::py::class_def<ombrelix::bindings::PySimulatorConfig>();
