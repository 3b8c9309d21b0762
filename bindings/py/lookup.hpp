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

// Takes `key` out of `dict` when it maps to `value`, for clean-up on the way out of a call that may be failing:
// an exception being raised stays raised, and what comparing the key raises (another key of a str subclass,
// whose `__eq__` raised) is dropped beside it, an interrupt kept (interrupt.hpp); without one, that stays raised.
void remove_entry_if(PyObject* dict, PyObject* key, PyObject* value) noexcept;

}  // namespace ombrelix::py
