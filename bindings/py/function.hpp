#pragma once
// Module-level functions: a native function `R fn(const Args&)` (or `R fn()` for no arguments) becomes a
// builtin with a text signature, so inspect.signature works and argument errors read like the
// interpreter's.
#include <deque>
#include <string>
#include <string_view>
#include <type_traits>

#include "bindings/py/args.hpp"
#include "ombrelix/base/result.hpp"

namespace ombrelix::py {

// Keeps a text alive for the life of the process (method tables and docs point at it).
const char* keep_text(std::string text);

// "name(params)\n--\n\ndoc": the form from which the interpreter derives __text_signature__ and __doc__.
std::string doc_with_signature(std::string_view name, std::string_view params, std::string_view doc);

// The value of a native result: a Result's error is raised through the error type's `raise_error(E&&)`
// (found by argument-dependent lookup), which sets the Python exception; other values pass through.
template <class R>
decltype(auto) value_or_raise(R&& value) {
    using V = std::decay_t<R>;
    if constexpr (requires { typename V::error_type; }) {
        if (!value.ok()) {
            raise_error(std::move(value).error());
            throw_error_set();
        }
        return std::move(value).value();
    } else {
        return std::forward<R>(value);
    }
}

// Converts a native result into a new Python reference (None for a successful Result<void, E>).
template <class R>
Ref result_to_py(R&& value) {
    using V = std::decay_t<R>;
    if constexpr (requires { typename V::error_type; }) {
        if constexpr (std::is_void_v<typename V::value_type>) {
            value_or_raise(std::forward<R>(value));
            return to_py(None{});
        } else {
            return to_py(value_or_raise(std::forward<R>(value)));
        }
    } else {
        return to_py(std::forward<R>(value));
    }
}

template <class F>
Ref invoke_to_py(F&& f) {
    if constexpr (std::is_void_v<std::invoke_result_t<F>>) {
        f();
        return to_py(None{});
    } else {
        return result_to_py(f());
    }
}

template <auto Fn>
Signature& signature_of() {
    static Signature sig;
    return sig;
}

template <auto Fn>
PyObject* function_fastcall(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return call_boundary(
        [&]() -> PyObject* {
            Args a(signature_of<Fn>(), args, nargs, kwnames);
            return invoke_to_py([&] { return Fn(a); }).release();
        },
        nullptr);
}

template <auto Fn>
PyObject* function_noargs(PyObject*, PyObject*) {
    return call_boundary([&]() -> PyObject* { return invoke_to_py([] { return Fn(); }).release(); }, nullptr);
}

// A builtin function object of `def`, whose definition is kept for the process: bound to `module` and
// reporting `module_name` as its __module__ (either may be null: a function of no module).
Ref function_object(const PyMethodDef& def, PyObject* module = nullptr, PyObject* module_name = nullptr);

// The method definition of a module function. `params` is the parenthesised parameter list.
template <auto Fn>
PyMethodDef function(const char* name, std::string_view params, std::string_view doc) {
    const char* full_doc = keep_text(doc_with_signature(name, params, doc));
    if constexpr (std::is_invocable_v<decltype(Fn)>) {
        return PyMethodDef{name, reinterpret_cast<PyCFunction>(&function_noargs<Fn>), METH_NOARGS, full_doc};
    } else {
        signature_of<Fn>() = Signature::parse(name, params);
        return PyMethodDef{name, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&function_fastcall<Fn>)),
                           METH_FASTCALL | METH_KEYWORDS, full_doc};
    }
}

// A static method of a class (callable on the class and on instances): a module function's definition
// with METH_STATIC. With `class_name`, argument errors name it "Class.name" as the interpreter does.
template <auto Fn>
PyMethodDef static_method(const char* name, std::string_view params, std::string_view doc,
                          const char* class_name = nullptr) {
    PyMethodDef def = function<Fn>(name, params, doc);
    def.ml_flags |= METH_STATIC;
    if constexpr (!std::is_invocable_v<decltype(Fn)>) {
        if (class_name) signature_of<Fn>() = Signature::parse(std::string(class_name) + "." + name, params);
    }
    return def;
}

}  // namespace ombrelix::py
