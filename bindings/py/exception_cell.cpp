#include "bindings/py/exception_cell.hpp"

#include "bindings/py/interrupt.hpp"

namespace ombrelix::py {
namespace {

ExceptionTypeHook g_hook = nullptr;
// A hook runs on this thread: its Python code may need a type (the panic type, to tell an interrupt), whose own
// hook would run that code again.
thread_local bool t_hooking = false;

}  // namespace

void set_exception_type_hook(ExceptionTypeHook hook) { g_hook = hook; }

PyObject* ExceptionCell::get() {
    if (type_ && hooked_) return type_;
    if (!type_) {
        PyObject* created = PyErr_NewException(dotted_name_, base_, nullptr);
        if (!created) return nullptr;
        type_ = created;  // kept until the process ends
    }
    // An interrupted call runs no more Python code. Another thread that gets in while the hook's code runs calls
    // the hook as well (registering a type twice does no harm) rather than hand the type out before it ran.
    if (!g_hook || t_hooking || interrupt_kept()) return type_;
    // A type is made as an error is raised: an exception already set waits while the hook runs Python code.
    Ref pending = Ref::steal(PyErr_GetRaisedException());
    t_hooking = true;
    if (g_hook(type_)) hooked_ = true;
    t_hooking = false;
    PyErr_SetRaisedException(pending.release());
    return type_;
}

}  // namespace ombrelix::py
