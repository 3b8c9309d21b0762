#include "bindings/payload/held_object.hpp"

#include <fmt/format.h>

#include "bindings/payload/deep_copy_scope.hpp"

namespace ombrelix::bindings {
namespace {

// False once the interpreter is gone or going: the lock can no longer be taken.
bool interpreter_alive() { return Py_IsInitialized() && !_Py_IsFinalizing(); }

// Runs `f` holding the interpreter lock, taking it only when this thread does not hold it already.
template <class F>
void with_interpreter_lock(F&& f) {
    if (PyGILState_Check()) {
        f();
        return;
    }
    const PyGILState_STATE state = PyGILState_Ensure();
    f();
    PyGILState_Release(state);
}

}  // namespace

HeldObject::HeldObject(const HeldObject& other) : obj_(other.obj_) {
    if (!obj_ || !interpreter_alive()) return;  // else both leak
    if (DeepCopyScope* scope = DeepCopyScope::current(); scope && PyGILState_Check()) {
        obj_ = scope->copy(obj_);
        return;
    }
    with_interpreter_lock([this] { Py_INCREF(obj_); });
}

void HeldObject::release(PyObject* obj) {
    if (obj && interpreter_alive()) with_interpreter_lock([obj] { Py_DECREF(obj); });
}

std::string HeldObject::debug_text() const { return fmt::format("Py({})", static_cast<const void*>(obj_)); }

}  // namespace ombrelix::bindings
