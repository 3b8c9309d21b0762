#pragma once
// The Python class SimulationTime: the blocks a simulation runs over and the block provider that gives them
// their times. Scripts make one with block_range or timestamp_range; readers (the spot-oracle builder, the
// pool factory) look at the record in place and SimulatorBuilder takes it out, after which the object is
// empty for good.
#include <optional>
#include <string>

#include "bindings/module_error.hpp"
#include "bindings/py/classes.hpp"
#include "ombrelix/simulator/simulation_time.hpp"

namespace ombrelix::bindings {

struct PySimulationTime {
    std::optional<simulator::SimulationTime> internal;  // none once a SimulatorBuilder took it

    // PySimulationTime { internal: Some(SimulationTime { .. }) }.
    std::string debug_text() const;
};

// The record held, or the SimulatorBuilder error "Uninitialized SimulationTime".
Result<const simulator::SimulationTime*, ModuleError> simulation_time_of(const PySimulationTime& time);
// Moves the record out, leaving the object empty (the same error when it already is).
Result<simulator::SimulationTime, ModuleError> take_simulation_time(PySimulationTime& time);

}  // namespace ombrelix::bindings

template <>
ombrelix::py::ClassDef ombrelix::py::class_def<ombrelix::bindings::PySimulationTime>();
