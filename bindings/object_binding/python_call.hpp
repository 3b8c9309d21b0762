#pragma once
// One call of a generator's or protocol's Python method, as the engine makes it: the method looked up by its
// interned name on the held object and called with positional arguments. A Python exception becomes the
// module error (StackBindingError with the traceback, or BindingError when the traceback cannot be made);
// an interrupt (KeyboardInterrupt, SystemExit: a BaseException that is no Exception, other than the
// poisoned-view panic) is also kept: the engine, asking core::caller_interrupted, ends its step there, and
// the simulator's run raises the interrupt.
#include <Python.h>

#include <initializer_list>

#include "bindings/module_error.hpp"
#include "bindings/object_binding/binding_method.hpp"
#include "bindings/py/ref.hpp"
#include "ombrelix/base/error.hpp"

namespace ombrelix::bindings {

// obj.<method>(*args); the caller holds the interpreter lock.
Result<py::Ref, ModuleError> call_method(PyObject* obj, BindingMethod method, std::initializer_list<PyObject*> args);

// The module error of the exception being raised (cleared), keeping it when it is an interrupt.
ModuleError error_of_failed_call();
// BindingError of the exception being raised by a result conversion (cleared), keeping it when it is an
// interrupt.
ModuleError error_of_conversion();

// The interrupt raised in a callback since the last call, handed over (null when there was none). The
// simulator's run checks it after each block and raises it.
py::Ref take_pending_interrupt();
// Takes the pending interrupt, if any, and raises it (throws py::PyErrorSet with it set); nothing when none
// is waiting. The run after each block and the simulator's set-up end with it.
void raise_pending_interrupt();
// Whether one is waiting (the run's check after each block).
bool has_pending_interrupt();

// Installs the engine's question whether its caller was interrupted (core/caller_interrupt.hpp): an interrupt
// raised in a callback and not yet raised by the run, or one a signal handler raised in a wait of the call.
// Called at start-up.
void install_caller_interrupted_query();

// The engine's error carrying a module error's message.
inline Error engine_error(const ModuleError& error) { return Error(error.text()); }

}  // namespace ombrelix::bindings
