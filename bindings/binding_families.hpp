#pragma once
// The bindings' own open-family members, registered once at start-up beside the core's
// (config::register_builtin_families): the payload "PyObject" (a request's Python object), the generator
// "TxGeneratorBinding" and the protocol "ProtocolBinding" (Python objects as engine members), with the lookup
// that tells Simulator.get_py_protocol which protocols are Python's. start_up() (start_up.hpp) calls both before
// anything is read.

namespace ombrelix::bindings {

// Registers every binding-side member; later calls do nothing.
void register_binding_families();

}  // namespace ombrelix::bindings
