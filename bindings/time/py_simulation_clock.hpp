#pragma once
// The Python class SimulationClock: a block and the simulation time lent for one call into Python code.
// Immutable; the block-only members keep answering after the lending ends, the time-reading ones fail.
// The simulator's bindings make one per call with `make_clock`.
#include <cstdint>
#include <string>

#include "bindings/py/classes.hpp"
#include "ombrelix/core/owned_ref.hpp"
#include "ombrelix/simulator/simulation_time.hpp"

namespace ombrelix::bindings {

using SimulationTimeHandle = core::RefHandle<simulator::SimulationTime>;

struct PySimulationClock {
    SimulationTimeHandle time;
    std::uint64_t current_block = 0;

    // PySimulationClock { current_block: 5, time: .. }.
    std::string debug_text() const;
};

// The clock's block, read in the TRACE span of its Python method `current_block`.
std::uint64_t clock_current_block(const PySimulationClock& self);

// A new Python SimulationClock at `block` over the lent time.
py::Ref make_clock(SimulationTimeHandle time, std::uint64_t block);

}  // namespace ombrelix::bindings

template <>
ombrelix::py::ClassDef ombrelix::py::class_def<ombrelix::bindings::PySimulationClock>();
