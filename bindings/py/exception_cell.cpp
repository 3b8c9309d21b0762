#include "bindings/py/exception_cell.hpp"

namespace ombrelix::py {

PyObject* ExceptionCell::get() {
    if (type_) return type_;
    // PyErr_NewException runs no Python code, so no other thread can fill the cell meanwhile.
    PyObject* created = PyErr_NewException(dotted_name_, base_, nullptr);
    if (!created) return nullptr;
    type_ = created;  // kept until the process ends
    return type_;
}

}  // namespace ombrelix::py
