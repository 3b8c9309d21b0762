#pragma once
// The Python class Simulator: one engine simulator, run to the end, stepped by iteration, saved as JSON and
// copied. Made by SimulatorBuilder.build, SimulatorConfig.build, from_json and deepcopy.
#include <string>

#include "bindings/module_error.hpp"
#include "bindings/py/classes.hpp"
#include "bindings/simulation/unreturned_observations.hpp"
#include "ombrelix/simulator/simulator.hpp"

namespace ombrelix::bindings {

struct PySimulator {
    simulator::Simulator inner;
    UnreturnedObservations unreturned{};
};

// The "return" text of an operation that makes a Python Simulator: "Ok(Simulator)" (the engine record is not
// shown) or "Err(<error's debug form>)".
std::string simulator_return_text(const Result<py::Ref, ModuleError>& simulator);

}  // namespace ombrelix::bindings

template <>
ombrelix::py::ClassDef ombrelix::py::class_def<ombrelix::bindings::PySimulator>();
