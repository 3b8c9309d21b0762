#pragma once
// A Python object held by the engine: a strong reference that the engine may copy or drop on any thread,
// also while a run has released the interpreter lock. Every copy and every release takes the lock itself
// (or uses it when the thread already holds it). Once the interpreter has begun to finalise, held objects
// are leaked: the lock can no longer be taken safely. A copy made inside a deep copy of a simulator
// (deep_copy_scope.hpp) holds a deep copy of the object.
#include <Python.h>

#include <string>
#include <utility>

#include "bindings/py/ref.hpp"

namespace ombrelix::bindings {

class HeldObject {
public:
    HeldObject() = default;
    // A new strong reference to `obj`; the caller holds the interpreter lock.
    static HeldObject borrow(PyObject* obj) { return HeldObject(py::Ref::borrow(obj).release()); }
    static HeldObject steal(py::Ref ref) { return HeldObject(ref.release()); }

    // Another strong reference to the same object; inside a DeepCopyScope, to its deep copy.
    HeldObject(const HeldObject& other);
    HeldObject(HeldObject&& other) noexcept : obj_(std::exchange(other.obj_, nullptr)) {}
    HeldObject& operator=(HeldObject other) noexcept {
        std::swap(obj_, other.obj_);
        return *this;
    }
    ~HeldObject() { release(obj_); }

    // The object (borrowed), or null for an empty holder.
    PyObject* get() const { return obj_; }
    explicit operator bool() const { return obj_ != nullptr; }
    // A new reference; the caller holds the interpreter lock.
    py::Ref ref() const { return py::Ref::borrow(obj_); }
    // The held reference handed over; the caller holds the interpreter lock.
    py::Ref take() && { return py::Ref::steal(std::exchange(obj_, nullptr)); }

    // "Py(0x7f...)": a stable text that needs no Python call.
    std::string debug_text() const;

private:
    explicit HeldObject(PyObject* obj) : obj_(obj) {}
    static void release(PyObject* obj);

    PyObject* obj_ = nullptr;
};

}  // namespace ombrelix::bindings
