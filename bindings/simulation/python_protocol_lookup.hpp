#pragma once
// Which protocols of a simulator are written in Python, for Simulator.get_py_protocol.
#include <Python.h>

#include "ombrelix/simulator/protocol.hpp"

namespace ombrelix::bindings {

// The Python object of a protocol written in Python, or null for any other protocol. The lookup is set by
// the layer that binds Python protocols (set_python_protocol_lookup, at module start-up).
using PythonProtocolLookup = PyObject* (*)(const simulator::Protocol& protocol);
void set_python_protocol_lookup(PythonProtocolLookup lookup);
PyObject* python_protocol_object(const simulator::Protocol& protocol);

}  // namespace ombrelix::bindings
