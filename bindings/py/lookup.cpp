/*
 * Looks up attributes and dict items while keeping what the Python code they run raises. The only
 * exception dropped is the AttributeError that means the attribute is missing.
 */
#include "bindings/py/lookup.hpp"

#include "bindings/py/interrupt.hpp"

namespace ombrelix::py {

Ref optional_attr(PyObject* obj, PyObject* name) {
    Ref attr = Ref::steal(PyObject_GetAttr(obj, name));
    if (attr) return attr;
    // Any other error, an interrupt included, stays set for the caller.
    if (!PyErr_ExceptionMatches(PyExc_AttributeError)) throw_error_set();
    PyErr_Clear();  // no interrupt: only the AttributeError that says the attribute is missing
    return attr;
}

PyObject* dict_item(PyObject* dict, const char* key) {
    Ref text = Ref::check(PyUnicode_FromString(key));
    PyObject* value = PyDict_GetItemWithError(dict, text.get());
    if (!value && PyErr_Occurred()) throw_error_set();
    return value;
}

void remove_entry_if(PyObject* dict, PyObject* key, PyObject* value) noexcept {
    // The pending exception is set aside so that the lookup runs with none set, and it is restored
    // afterwards.
    PyObject* raised = PyErr_GetRaisedException();
    PyObject* found = PyDict_GetItemWithError(dict, key);
    if (found != nullptr && found == value) PyDict_DelItem(dict, key);
    if (raised != nullptr) {
        clear_raised_exception();  // the failure goes on
        PyErr_SetRaisedException(raised);
    }
}

}  // namespace ombrelix::py
