#include "bindings/payload/deep_copy_scope.hpp"

#include "bindings/py/interrupt.hpp"

namespace ombrelix::bindings {
namespace {

thread_local DeepCopyScope* t_deep_copy = nullptr;

py::Ref deepcopy_function() {
    static PyObject* const copy_name = PyUnicode_InternFromString("copy");
    py::Ref module = py::Ref::steal(PyImport_Import(copy_name));
    return module ? py::Ref::steal(PyObject_GetAttrString(module.get(), "deepcopy")) : py::Ref();
}

}  // namespace

DeepCopyScope::DeepCopyScope(PyObject* memo) : memo_(memo), previous_(t_deep_copy) { t_deep_copy = this; }
DeepCopyScope::~DeepCopyScope() { t_deep_copy = previous_; }
DeepCopyScope* DeepCopyScope::current() { return t_deep_copy; }

PyObject* DeepCopyScope::copy(PyObject* obj) {
    if (failure_ || made_set_.contains(obj)) return py::Ref::borrow(obj).release();
    py::Ref deepcopy = deepcopy_function();
    py::Ref copied =
        deepcopy ? py::Ref::steal(PyObject_CallFunctionObjArgs(deepcopy.get(), obj, memo_, nullptr)) : py::Ref();
    if (!copied) {
        failure_ = py::take_raised_exception();
        return py::Ref::borrow(obj).release();
    }
    made_set_.insert(copied.get());
    made_.push_back(copied);
    return copied.release();
}

}  // namespace ombrelix::bindings
