#include "bindings/py/warn.hpp"

#include <optional>
#include <string>

#include "bindings/py/lookup.hpp"
#include "bindings/py/ref.hpp"
#include "ombrelix/util/user_warning.hpp"

namespace ombrelix::py {
namespace {

struct Origin {
    Ref filename;
    int line = 1;
    Ref module;
};

// The name of the module a frame runs in, when its globals give one. What the lookup raises (a key of its globals,
// of a str subclass, whose `__eq__` raised) is left raised: throws PyErrorSet.
Ref module_of(PyFrameObject* frame) {
    Ref globals = Ref::steal(PyFrame_GetGlobals(frame));
    PyObject* name = globals ? dict_item(globals.get(), "__name__") : nullptr;
    return name && PyUnicode_Check(name) ? Ref::borrow(name) : Ref();
}

bool is_module(const Ref& module, std::string_view name) {
    Py_ssize_t size = 0;
    const char* text = module ? PyUnicode_AsUTF8AndSize(module.get(), &size) : nullptr;
    return text && std::string_view(text, static_cast<std::size_t>(size)) == name;
}

// Where the innermost Python frame outside the module `passed` stands (any frame when it is empty); "sys" line 1
// outside any (as the warnings module does). Nothing, with the exception raised, when looking up a frame's module
// name raised.
std::optional<Origin> caller_origin(std::string_view passed) {
    Origin origin;
    Ref frame = Ref::borrow(reinterpret_cast<PyObject*>(PyEval_GetFrame()));
    while (frame) {
        auto* current = reinterpret_cast<PyFrameObject*>(frame.get());
        Ref module;
        try {
            module = module_of(current);
        } catch (const PyErrorSet&) {
            return std::nullopt;
        }
        if (passed.empty() || !is_module(module, passed)) {
            Ref code = Ref::steal(reinterpret_cast<PyObject*>(PyFrame_GetCode(current)));
            origin.filename = Ref::steal(PyObject_GetAttrString(code.get(), "co_filename"));
            PyErr_Clear();  // a file name that could not be read leaves the fallback
            origin.line = PyFrame_GetLineNumber(current);
            origin.module = std::move(module);
            break;
        }
        frame = Ref::steal(reinterpret_cast<PyObject*>(PyFrame_GetBack(current)));
    }
    if (!origin.filename || !PyUnicode_Check(origin.filename.get())) {
        origin.filename = Ref::steal(PyUnicode_FromString("sys"));
        origin.line = 1;
    }
    if (!origin.module) origin.module = Ref::steal(PyUnicode_FromString("sys"));
    return origin;
}

// The last exception of `exc`'s chain of contexts (`exc` itself when it has none). A chain is short; the bound
// only guards against a cycle, which Python's own raising never makes.
PyObject* last_context(PyObject* exc) {
    PyObject* last = exc;
    for (int depth = 0; depth < 1000; ++depth) {
        Ref context = Ref::steal(PyException_GetContext(last));
        if (!context) break;
        last = context.get();  // still held by the exception before it
    }
    return last;
}

}  // namespace

bool warn(PyObject* category, std::string_view text) { return warn_past(category, text, {}); }

bool warn_past(PyObject* category, std::string_view text, std::string_view module) {
    const std::optional<Origin> origin = caller_origin(module);
    if (!origin) return false;
    Ref message = Ref::steal(PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size())));
    if (!message || !origin->filename || !origin->module) return false;
    return PyErr_WarnExplicitObject(category, message.get(), origin->filename.get(), origin->line, origin->module.get(),
                                    nullptr) == 0;
}

bool issue_kept_user_warnings() {
    for (const std::string& text : util::take_user_warnings()) {
        if (!warn(PyExc_UserWarning, text)) return false;
    }
    return true;
}

bool warn_beside_failure(PyObject* category, std::string_view text) noexcept {
    PyObject* failure = PyErr_GetRaisedException();
    bool issued = true;
    try {
        issued = warn(category, text);
    } catch (...) {
        // No memory for the warning: the call's own failure is raised all the same.
    }
    if (!issued) {
        PyObject* warning = PyErr_GetRaisedException();
        if (failure == nullptr) {
            failure = warning;
        } else if (warning != nullptr) {
            PyException_SetContext(last_context(failure), warning);  // steals the warning
        }
    }
    PyErr_SetRaisedException(failure);
    return issued;
}

void issue_kept_user_warnings_beside_failure() noexcept {
    if (!util::user_warnings_waiting()) return;
    try {
        for (const std::string& text : util::take_user_warnings()) {
            if (!warn_beside_failure(PyExc_UserWarning, text)) return;
        }
    } catch (...) {
        // No memory for the texts: the call's own failure is raised all the same.
    }
}

}  // namespace ombrelix::py
