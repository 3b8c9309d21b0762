#pragma once
// The Python class SimulatorBuilder: the engine's simulator builder filled piece by piece (actors,
// protocols, generators, cost and fee models, run settings) until `build` takes it. Bound to the thread
// that made it; once taken (or lost) every method fails with "Builder not properly initialized.".
#include <optional>
#include <string>

#include "bindings/module_error.hpp"
#include "bindings/py/classes.hpp"
#include "ombrelix/simulator/simulator_builder.hpp"

namespace ombrelix::bindings {

struct PySimulatorBuilder {
    std::optional<simulator::SimulatorBuilder> builder;

    // PySimulatorBuilder { builder: true }: whether the engine builder is there, never its contents.
    std::string debug_text() const;
};

// The simulator set up from `builder`, as a new Python Simulator. An interrupt raised in a callback of the
// set-up (`register`, `describe`, `initialize`) is raised instead of the outcome.
Result<py::Ref, ModuleError> set_up_simulator(simulator::SimulatorBuilder builder);

}  // namespace ombrelix::bindings

template <>
ombrelix::py::ClassDef ombrelix::py::class_def<ombrelix::bindings::PySimulatorBuilder>();
