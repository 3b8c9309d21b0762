#include "bindings/payload/held_object.hpp"

#include <fmt/format.h>

namespace ombrelix::bindings {
namespace {

// False once the interpreter is gone or going: the lock can no longer be taken.
bool interpreter_alive() { return Py_IsInitialized() && !_Py_IsFinalizing(); }

}  // namespace

HeldObject::HeldObject(const HeldObject& other) : obj_(other.obj_) {
    if (!obj_) return;
    if (!interpreter_alive()) return;  // both copies are leaked
    if (PyGILState_Check()) {
        Py_INCREF(obj_);
        return;
    }
    const PyGILState_STATE state = PyGILState_Ensure();
    Py_INCREF(obj_);
    PyGILState_Release(state);
}

void HeldObject::release(PyObject* obj) {
    if (!obj || !interpreter_alive()) return;
    if (PyGILState_Check()) {
        Py_DECREF(obj);
        return;
    }
    const PyGILState_STATE state = PyGILState_Ensure();
    Py_DECREF(obj);
    PyGILState_Release(state);
}

std::string HeldObject::debug_text() const { return fmt::format("Py({})", static_cast<const void*>(obj_)); }

}  // namespace ombrelix::bindings
