/*
 * Implements the scope. The constructor enters the copy in the memo and becomes the thread's
 * current scope. copy runs copy.deepcopy with that memo. finish or the destructor restores the
 * earlier scope and removes the memo entry unless finish succeeded.
 */
#include "bindings/payload/deep_copy_scope.hpp"

#include "bindings/py/interrupt.hpp"
#include "bindings/py/lookup.hpp"

namespace ombrelix::bindings {
namespace {

// Open scopes form a stack on each thread; each scope keeps the one it replaced in previous_.
thread_local DeepCopyScope* t_deep_copy = nullptr;

py::Ref deepcopy_function() {
    static PyObject* const copy_name = PyUnicode_InternFromString("copy");
    py::Ref module = py::Ref::steal(PyImport_Import(copy_name));
    return module ? py::Ref::steal(PyObject_GetAttrString(module.get(), "deepcopy")) : py::Ref();
}

}  // namespace

DeepCopyScope::DeepCopyScope(PyObject* memo, PyObject* original, PyObject* copy)
    : memo_(memo), original_id_(py::Ref::check(PyLong_FromVoidPtr(original))), copy_(copy), previous_(t_deep_copy) {
    if (PyDict_SetItem(memo_, original_id_.get(), copy_) < 0) py::throw_error_set();
    open_ = true;
    t_deep_copy = this;
}

DeepCopyScope::~DeepCopyScope() {
    close();
    if (!kept_) forget_copy();
}

DeepCopyScope* DeepCopyScope::current() { return t_deep_copy; }

PyObject* DeepCopyScope::copy(PyObject* obj) {
    // Objects are checked by address against made_set_. Every path returns a new reference,
    // because the caller takes ownership of it.
    if (failure_ || made_set_.contains(obj)) return py::Ref::borrow(obj).release();
    py::Ref deepcopy = deepcopy_function();
    t_deep_copy = nullptr;  // the user's code that the deepcopy runs is outside the scope
    py::Ref copied =
        deepcopy ? py::Ref::steal(PyObject_CallFunctionObjArgs(deepcopy.get(), obj, memo_, nullptr)) : py::Ref();
    t_deep_copy = this;
    if (!copied) {
        failure_ = py::take_raised_exception();
        return py::Ref::borrow(obj).release();
    }
    // made_ holds a reference to each copy, so its address cannot be reused by another object
    // while the scope lives.
    made_set_.insert(copied.get());
    made_.push_back(copied);
    return copied.release();
}

void DeepCopyScope::finish() {
    close();
    if (!failure_) {
        kept_ = true;
        return;
    }
    forget_copy();
    // The kept exception becomes the raised one before the throw, so the code that catches
    // PyErrorSet finds it set.
    PyErr_SetRaisedException(failure_.release());
    py::throw_error_set();
}

void DeepCopyScope::close() noexcept {
    if (!open_) return;
    t_deep_copy = previous_;
    open_ = false;
}

void DeepCopyScope::forget_copy() noexcept { py::remove_entry_if(memo_, original_id_.get(), copy_); }

}  // namespace ombrelix::bindings
