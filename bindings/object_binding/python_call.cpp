#include "bindings/object_binding/python_call.hpp"

#include <utility>

#include "bindings/py/errors.hpp"
#include "bindings/py/interrupt.hpp"
#include "ombrelix/core/caller_interrupt.hpp"

namespace ombrelix::bindings {
namespace {

// Per thread, under the interpreter lock: a run waits for network data with the lock released, so other
// threads run their own simulators meanwhile. `g_pending_threads` (the threads holding one) spares the common
// case, asked after every block, the thread-local lookup.
thread_local PyObject* t_pending_interrupt = nullptr;
std::uint32_t g_pending_threads = 0;

bool is_interrupt(PyObject* exc) {
    return !PyObject_TypeCheck(exc, reinterpret_cast<PyTypeObject*>(PyExc_Exception)) &&
           !PyObject_TypeCheck(exc, reinterpret_cast<PyTypeObject*>(py::panic_exception_type()));
}

}  // namespace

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
    if (!result) return err(error_of_failed_call());
    return result;
}

namespace {

// Keeps the exception being raised when it is an interrupt (it stays raised).
void keep_raised_interrupt() {
    PyObject* exc = PyErr_GetRaisedException();
    if (exc && is_interrupt(exc) && !t_pending_interrupt) {
        t_pending_interrupt = py::Ref::borrow(exc).release();
        ++g_pending_threads;
    }
    PyErr_SetRaisedException(exc);
}

}  // namespace

ModuleError error_of_failed_call() {
    keep_raised_interrupt();
    return ModuleError::from_failed_call();
}

// A conversion may run Python code too (a property of a request-like object), where Ctrl-C can land.
ModuleError error_of_conversion() {
    keep_raised_interrupt();
    return ModuleError::binding_from_raised();
}

py::Ref take_pending_interrupt() {
    if (!has_pending_interrupt()) return py::Ref();
    --g_pending_threads;
    return py::Ref::steal(std::exchange(t_pending_interrupt, nullptr));
}

void raise_pending_interrupt() {
    py::Ref interrupt = take_pending_interrupt();
    if (!interrupt) return;
    PyErr_SetRaisedException(interrupt.release());
    py::throw_error_set();
}

bool has_pending_interrupt() { return g_pending_threads != 0 && t_pending_interrupt != nullptr; }

void install_caller_interrupted_query() {
    core::set_caller_interrupted_query([] { return has_pending_interrupt() || py::interrupt_kept(); });
}

}  // namespace ombrelix::bindings
