/*
 * Raises Python exceptions from text, names an object's type for messages, and sets the panic
 * exception. raise and str_of end by throwing through throw_error_set. panic_exception_type makes
 * its type once, through a function-local ExceptionCell.
 */
#include "bindings/py/errors.hpp"

#include <fmt/format.h>

#include "bindings/py/exception_cell.hpp"

namespace ombrelix::py {

void raise(PyObject* type, std::string_view message) {
    Ref text = Ref::steal(PyUnicode_FromStringAndSize(message.data(), static_cast<Py_ssize_t>(message.size())));
    // When the text cannot be made, that failure's own error stays set and is what gets thrown.
    if (text) PyErr_SetObject(type, text.get());
    throw_error_set();
}

std::string type_qualname(PyObject* obj) {
    Ref name = Ref::steal(PyType_GetQualName(Py_TYPE(obj)));
    // On either failure the error is cleared and the type's tp_name is used instead.
    if (!name) {
        PyErr_Clear();
        return Py_TYPE(obj)->tp_name;
    }
    const char* utf8 = PyUnicode_AsUTF8(name.get());
    if (!utf8) {
        PyErr_Clear();
        return Py_TYPE(obj)->tp_name;
    }
    return utf8;
}

std::string cast_error_text(PyObject* obj, std::string_view expected) {
    return fmt::format("'{}' object cannot be cast as '{}'", type_qualname(obj), expected);
}

void raise_cast_error(PyObject* obj, std::string_view expected) { raise_type_error(cast_error_text(obj, expected)); }

std::string str_of(PyObject* obj) {
    Ref s = Ref::check(PyObject_Str(obj));
    Py_ssize_t size = 0;
    // Passing the size along keeps embedded NUL characters in the copy.
    const char* utf8 = PyUnicode_AsUTF8AndSize(s.get(), &size);
    if (!utf8) throw_error_set();
    return std::string(utf8, static_cast<size_t>(size));
}

PyObject* panic_exception_type() {
    static ExceptionCell cell{kPanicExceptionName, PyExc_BaseException};
    return cell.get();
}

void set_panic(std::string_view text) {
    PyObject* type = panic_exception_type();
    Ref message = Ref::steal(PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size())));
    if (!type || !message) return;  // the interpreter already has an exception set (out of memory)
    PyErr_SetObject(type, message.get());
}

}  // namespace ombrelix::py
