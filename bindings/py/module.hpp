#pragma once
// Filling a module: every member added is appended to `__all__` first, so `__all__` lists the members in the
// order they were added.
#include <string_view>

#include "bindings/py/classes.hpp"

namespace ombrelix::py {

class ModuleBuilder {
public:
    // Functions report the module's __name__ as their __module__, or `function_module` when given (the
    // extension inside a package names the package, where users find the functions).
    explicit ModuleBuilder(PyObject* module, const char* function_module = nullptr)
        : module_(module), function_module_(function_module) {}

    PyObject* module() const { return module_; }
    void add(std::string_view name, Ref value);
    template <class T>
    void add_class() {
        add(class_info<T>().name, Ref::borrow(reinterpret_cast<PyObject*>(type_of<T>())));
    }
    // A builtin function bound to this module, added under its own name.
    void add_function(const PyMethodDef& def);

private:
    PyObject* module_;  // borrowed: the builder lives inside the module's start-up
    const char* function_module_;
};

// A module object that is not entered in sys.modules: reachable only as an attribute of its parent.
Ref new_submodule(const char* name, const char* doc);

}  // namespace ombrelix::py
