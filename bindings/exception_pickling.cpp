#include "bindings/exception_pickling.hpp"

#include <fmt/format.h>

#include "bindings/module_error.hpp"
#include "bindings/py/errors.hpp"
#include "bindings/py/exception_cell.hpp"
#include "bindings/py/function.hpp"
#include "bindings/py/interrupt.hpp"

namespace ombrelix::bindings {
namespace {

constexpr const char* kPackage = "ombrelix";
constexpr const char* kPrivateModule = "_errors";

PyObject* g_register = nullptr;  // ombrelix._errors._register, kept for the process

// The module's exception type of a dotted name, made on first use: the type an exception is restored as.
py::Ref exception_type(const py::Args& a) {
    const auto name = a.get<std::string>(0);
    PyObject* type = name == py::kPanicExceptionName ? py::panic_exception_type() : module_error_type_named(name);
    if (type) return py::Ref::borrow(type);
    if (PyErr_Occurred()) py::throw_error_set();
    py::raise(PyExc_LookupError, fmt::format("ombrelix has no exception type {}", name));
}

// Failing, the type still raises; only its pickling is missing. An interrupt is raised from the call that made the
// type instead, and the type registered at its next use.
bool register_for_pickling(PyObject* type) {
    py::Ref done = py::Ref::steal(PyObject_CallOneArg(g_register, type));
    return done || py::report_unraisable(type);
}

}  // namespace

void install_exception_pickling() {
    if (g_register) return;
    py::Ref module = py::Ref::check(PyImport_ImportModule(fmt::format("{}.{}", kPackage, kPrivateModule).c_str()));
    py::Ref lookup = py::function_object(py::function<&exception_type>("exception_type", "(name)", ""));
    py::Ref::check(PyObject_CallMethod(module.get(), "_install", "O", lookup.get()));
    g_register = py::Ref::check(PyObject_GetAttrString(module.get(), "_register")).release();
    py::set_exception_type_hook(&register_for_pickling);
}

}  // namespace ombrelix::bindings
