#pragma once
// Lookups that run Python code (an object's `__getattribute__` or a property, a dict key's `__eq__`) and keep
// what that code raises. The C API's short forms (PyObject_HasAttr, PyDict_GetItemString, ...) clear it, an
// interrupt too: outside this layer tests/check_raised_exception.py refuses them.
#include <Python.h>

#include "bindings/py/ref.hpp"

namespace ombrelix::py {

// The attribute, or null when the object has none (the lookup's AttributeError is cleared). Any other exception
// the lookup raises is left raised: throws PyErrorSet.
Ref optional_attr(PyObject* obj, PyObject* name);

// The dict's value under a text key (borrowed), or null when it has none. A key of a str subclass is compared by
// its own `__eq__`: what that raises is left raised (throws PyErrorSet).
PyObject* dict_item(PyObject* dict, const char* key);

}  // namespace ombrelix::py
