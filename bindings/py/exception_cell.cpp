#include "bindings/py/exception_cell.hpp"

namespace ombrelix::py {
namespace {

ExceptionTypeHook g_hook = nullptr;

}  // namespace

void set_exception_type_hook(ExceptionTypeHook hook) { g_hook = hook; }

PyObject* ExceptionCell::get() {
    if (type_) return type_;
    Ref created = Ref::steal(PyErr_NewException(dotted_name_, base_, nullptr));
    if (!created) return nullptr;
    if (g_hook) {
        // A type is made as an error is raised: an exception already set waits while the hook runs Python code.
        Ref pending = Ref::steal(PyErr_GetRaisedException());
        g_hook(created.get());
        PyErr_SetRaisedException(pending.release());
    }
    // The hook may run Python code, which lets other threads in: one of them may have filled the cell
    // meanwhile, and then its type is the one (this one was never handed out).
    if (!type_) type_ = created.release();  // kept until the process ends
    return type_;
}

}  // namespace ombrelix::py
