#include "bindings/object_binding/python_call.hpp"

namespace ombrelix::bindings {

Result<py::Ref, ModuleError> call_method(PyObject* obj, BindingMethod method, std::initializer_list<PyObject*> args) {
    // Vectorcall with the receiver in front (and a free slot before it, which the offset flag lets the
    // callee use): no tuple and no bound method are made.
    OMBRELIX_CHECK(args.size() <= 3, "binding methods take at most three arguments");
    PyObject* stack[5];
    std::size_t n = 1;
    stack[n++] = obj;
    for (PyObject* arg : args) stack[n++] = arg;
    py::Ref result = py::Ref::steal(
        PyObject_VectorcallMethod(method_name(method), stack + 1, (n - 1) | PY_VECTORCALL_ARGUMENTS_OFFSET, nullptr));
    if (!result) return err(ModuleError::from_failed_call());
    return result;
}

}  // namespace ombrelix::bindings
