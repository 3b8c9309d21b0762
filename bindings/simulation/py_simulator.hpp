#pragma once
// The Python class Simulator: one engine simulator, run to the end, stepped by iteration, saved as JSON and
// copied. Made by SimulatorBuilder.build, SimulatorConfig.build, from_json and deepcopy.
#include "bindings/py/classes.hpp"
#include "ombrelix/simulator/simulator.hpp"

namespace ombrelix::bindings {

struct PySimulator {
    simulator::Simulator inner;
};

}  // namespace ombrelix::bindings

template <>
ombrelix::py::ClassDef ombrelix::py::class_def<ombrelix::bindings::PySimulator>();
