#pragma once
// A deep copy of a simulator in memory (Simulator.__deepcopy__). While a scope is open on the thread, a held
// object that is copied becomes `copy.deepcopy(obj, memo)` with the caller's memo instead of a new reference to
// the same object: the copy owns copies of the generators, protocols and payloads it holds, and an object held
// in two places (or also given to deepcopy by the caller) is one copy. A copy of a copy made here is that copy.
// The first exception a deepcopy raises is kept for the caller to raise; the objects after it are shared.
#include <Python.h>

#include <unordered_set>
#include <vector>

#include "bindings/py/ref.hpp"

namespace ombrelix::bindings {

class DeepCopyScope {
public:
    explicit DeepCopyScope(PyObject* memo);
    ~DeepCopyScope();
    DeepCopyScope(const DeepCopyScope&) = delete;
    DeepCopyScope& operator=(const DeepCopyScope&) = delete;

    // The scope open on this thread, if any.
    static DeepCopyScope* current();
    // A new reference to the copy of `obj`; the caller holds the interpreter lock.
    PyObject* copy(PyObject* obj);
    // The exception of the first deepcopy that raised, handed over (null when none did).
    py::Ref take_failure() { return std::move(failure_); }

private:
    PyObject* memo_;
    std::vector<py::Ref> made_;
    std::unordered_set<PyObject*> made_set_;
    py::Ref failure_;
    DeepCopyScope* previous_;
};

}  // namespace ombrelix::bindings
