#pragma once
// The Python class RefSimulationTime: a read-only view of the simulation time lent for one call into
// Python code (SimulationClock.simulation_time gives it). Every read fails once the lending has ended.
#include "bindings/py/classes.hpp"
#include "bindings/time/py_simulation_clock.hpp"

namespace ombrelix::bindings {

struct PyRefSimulationTime {
    SimulationTimeHandle inner;
};

}  // namespace ombrelix::bindings

template <>
ombrelix::py::ClassDef ombrelix::py::class_def<ombrelix::bindings::PyRefSimulationTime>();
