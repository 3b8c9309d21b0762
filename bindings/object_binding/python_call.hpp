#pragma once
// One call of a generator's or protocol's Python method, as the engine makes it: the method looked up by its
// interned name on the held object and called with positional arguments. A Python exception becomes the
// module error (StackBindingError with the traceback, or BindingError when the traceback cannot be made); an
// interrupt raised there is kept for the call boundary (bindings/py/interrupt.hpp): the engine, asking
// core::caller_interrupted, ends its step at once, and the call that runs it raises the interrupt.
#include <Python.h>

#include <initializer_list>

#include "bindings/module_error.hpp"
#include "bindings/object_binding/binding_method.hpp"
#include "bindings/py/ref.hpp"
#include "ombrelix/base/error.hpp"

namespace ombrelix::bindings {

// obj.<method>(*args); the caller holds the interpreter lock.
Result<py::Ref, ModuleError> call_method(PyObject* obj, BindingMethod method, std::initializer_list<PyObject*> args);

// The engine's error carrying a module error's message.
inline Error engine_error(const ModuleError& error) { return Error(error.text()); }

}  // namespace ombrelix::bindings
