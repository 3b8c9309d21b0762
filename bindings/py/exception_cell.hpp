#pragma once
// A Python exception type created on first use and kept for the life of the process.
#include "bindings/py/ref.hpp"

namespace ombrelix::py {

// Called with every type a cell makes, before the cell hands it out (the module registers its types for
// pickling), with no exception set (one being raised waits). It may run Python code; it must leave no exception
// set. False when an interrupt cut it short (kept for the call boundary, interrupt.hpp): the cell calls it again
// at the type's next use, and hands the type out meanwhile. A type first used while a hook runs on the same
// thread, or in a call already interrupted, is handed out and hooked at a later use.
using ExceptionTypeHook = bool (*)(PyObject* type);
// Installs the hook, for every type not handed to one yet (none by default).
void set_exception_type_hook(ExceptionTypeHook hook);

class ExceptionCell {
public:
    // `dotted_name` is "module.Name"; the type's __module__ is the part before the last dot.
    ExceptionCell(const char* dotted_name, PyObject* base) : dotted_name_(dotted_name), base_(base) {}

    // The type (a borrowed reference), created on first use; null with a Python exception set when the
    // interpreter refuses to create it.
    PyObject* get();
    const char* dotted_name() const { return dotted_name_; }

private:
    const char* dotted_name_;
    PyObject* base_;
    // Both under the interpreter lock.
    PyObject* type_ = nullptr;  // filled once
    bool hooked_ = false;
};

}  // namespace ombrelix::py
