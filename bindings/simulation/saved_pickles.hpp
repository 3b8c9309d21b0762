#pragma once
// Saved simulators and the Python objects inside them. A saved document may hold pickled Python objects
// (generators and protocols written in Python, Python payloads, wallets' metadata objects), and unpickling
// runs code: from_json refuses such texts unless the caller trusts them.
#include <string_view>

#include "bindings/module_error.hpp"
#include "ombrelix/simulator/protocol.hpp"

namespace ombrelix::bindings {

// JsonError "the text holds pickled Python objects; pass allow_pickle=True only for texts you trust" when
// the document holds any. A text that is not JSON passes (the document's reader reports it).
Result<void, ModuleError> refuse_pickled_objects(std::string_view json);

// The Python object of a protocol written in Python, or null for any other protocol. The lookup is set by
// the layer that binds Python protocols (set_python_protocol_lookup, at module start-up).
using PythonProtocolLookup = PyObject* (*)(const simulator::Protocol& protocol);
void set_python_protocol_lookup(PythonProtocolLookup lookup);
PyObject* python_protocol_object(const simulator::Protocol& protocol);

}  // namespace ombrelix::bindings
