#pragma once
// Python objects given to a simulator builder as transaction generators or protocols: an adapter gives a
// copy of the engine object it holds, any other object becomes a binding.
#include <Python.h>

#include <memory>

#include "bindings/module_error.hpp"
#include "ombrelix/simulator/protocol.hpp"
#include "ombrelix/simulator/tx_generator.hpp"

namespace ombrelix::bindings {

// `next` then `id` must be callable (BindingError when one is missing, AttrNotCallableError when it is not
// callable); `id()` is called once (its exception: StackBindingError; a result that is no str:
// BindingError) and must be an identifier (SimulatorBuildError with the report). The observable and the
// consumer flags are true when all of their methods are callable.
Result<std::unique_ptr<simulator::TxGenerator>, ModuleError> tx_generator_from_python(PyObject* obj);
// The same for `build_tx_payload`, `execute_tx` and `id`; `id()` may also be a "0x" address.
Result<std::unique_ptr<simulator::Protocol>, ModuleError> protocol_from_python(PyObject* obj);

// The held Python object of a protocol binding; null for any other protocol.
PyObject* held_protocol_object(const simulator::Protocol& protocol);

}  // namespace ombrelix::bindings
