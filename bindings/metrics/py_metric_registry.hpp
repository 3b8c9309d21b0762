#pragma once
// The Python class MetricRegistry: a read view of a simulation's field-parser registry, lent for one call
// into Python code (a generator's or protocol's `describe`, the shared state's `get_parameters`). It turns
// metric text into MetricName and back.
#include "bindings/py/classes.hpp"
#include "ombrelix/core/owned_ref.hpp"
#include "ombrelix/fields/simulator_registry.hpp"

namespace ombrelix::bindings {

struct PyMetricRegistry {
    core::RefHandle<fields::SimulatorRegistry> inner;
};

}  // namespace ombrelix::bindings

template <>
ombrelix::py::ClassDef ombrelix::py::class_def<ombrelix::bindings::PyMetricRegistry>();
