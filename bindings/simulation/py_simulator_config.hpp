#pragma once
// The Python class SimulatorConfig: one configuration file read from JSON or YAML, with the protocol
// factories a script adds, from which `build` makes a simulator.
#include "bindings/py/classes.hpp"
#include "ombrelix/config/config_file.hpp"
#include "ombrelix/config/protocol_factory.hpp"

namespace ombrelix::bindings {

struct PySimulatorConfig {
    config::ConfigFile config_file;
    std::vector<config::SharedProtocolFactory> protocol_factories;  // only appended to
};

}  // namespace ombrelix::bindings

template <>
ombrelix::py::ClassDef ombrelix::py::class_def<ombrelix::bindings::PySimulatorConfig>();
