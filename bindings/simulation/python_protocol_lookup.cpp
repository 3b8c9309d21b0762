/*
 * Stores one process-wide lookup function and forwards protocol queries to it, returning null
 * while none is set.
 */
#include "bindings/simulation/python_protocol_lookup.hpp"

namespace ombrelix::bindings {
namespace {

PythonProtocolLookup g_lookup = nullptr;

}  // namespace

void set_python_protocol_lookup(PythonProtocolLookup lookup) { g_lookup = lookup; }

PyObject* python_protocol_object(const simulator::Protocol& protocol) {
    return g_lookup ? g_lookup(protocol) : nullptr;
}

}  // namespace ombrelix::bindings
