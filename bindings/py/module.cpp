/*
 * Adds named members to a Python module, appending each name to `__all__` (created empty on first
 * use) before setting the attribute; builtin functions take the module's name, or the given one,
 * as their `__module__`; submodules are bare module objects carrying a docstring.
 */
#include "bindings/py/module.hpp"

#include "bindings/py/function.hpp"

namespace ombrelix::py {

void ModuleBuilder::add(std::string_view name, Ref value) {
    Ref key = to_py(name);
    Ref all = Ref::steal(PyObject_GetAttrString(module_, "__all__"));
    // Only a missing `__all__` (AttributeError) is cleared and replaced; any other lookup failure
    // propagates.
    if (!all) {
        if (!PyErr_ExceptionMatches(PyExc_AttributeError)) throw_error_set();
        PyErr_Clear();
        all = Ref::check(PyList_New(0));
        if (PyObject_SetAttrString(module_, "__all__", all.get()) < 0) throw_error_set();
    }
    if (PyList_Append(all.get(), key.get()) < 0) throw_error_set();
    if (PyObject_SetAttr(module_, key.get(), value.get()) < 0) throw_error_set();
}

void ModuleBuilder::add_function(const PyMethodDef& def) {
    // Falls back to the module's own `__name__` when no function module was given.
    Ref module_name = function_module_ ? to_py(function_module_) : Ref::check(PyModule_GetNameObject(module_));
    add(def.ml_name, function_object(def, module_, module_name.get()));
}

Ref new_submodule(const char* name, const char* doc) {
    Ref module = Ref::check(PyModule_New(name));
    if (PyModule_SetDocString(module.get(), doc) < 0) throw_error_set();
    return module;
}

}  // namespace ombrelix::py
