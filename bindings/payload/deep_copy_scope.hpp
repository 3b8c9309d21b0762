#pragma once
// A deep copy of a simulator in memory (Simulator.__deepcopy__). The copy's Python object is entered in the
// caller's memo first, under the original's id, as the copy module enters an object it rebuilds before it copies
// the object's contents: a held object that refers to the simulator then refers to the copy.
//
// While a scope is open on the thread, a held object that the engine copies becomes `copy.deepcopy(obj, memo)`
// with the caller's memo instead of a new reference to the same object: the copy owns copies of the generators,
// protocols and payloads it holds, and an object held in two places (or also given to deepcopy by the caller) is
// one copy. A copy of a copy made here is that copy. No scope is open while such a deepcopy runs: the user's code
// it runs gets plain references from the engine (saving another simulator copies nothing of it), and a simulator
// it copies opens a scope of its own.
//
// The first exception a deepcopy raises is kept; the objects after it are shared. `finish` raises it. A scope
// that does not finish well takes the copy out of the memo again: a copy that failed is not handed out.
#include <Python.h>

#include <unordered_set>
#include <vector>

#include "bindings/py/ref.hpp"

namespace ombrelix::bindings {

class DeepCopyScope {
public:
    // Enters `copy` in `memo` as the copy of `original` and opens the scope (throws PyErrorSet when the memo
    // refuses the entry).
    DeepCopyScope(PyObject* memo, PyObject* original, PyObject* copy);
    ~DeepCopyScope();
    DeepCopyScope(const DeepCopyScope&) = delete;
    DeepCopyScope& operator=(const DeepCopyScope&) = delete;

    // The scope open on this thread, if any.
    static DeepCopyScope* current();
    // A new reference to the copy of `obj`; the caller holds the interpreter lock.
    PyObject* copy(PyObject* obj);
    // Closes the scope: raises the exception of the first deepcopy that raised (throws PyErrorSet), or leaves
    // the copy in the memo.
    void finish();

private:
    void close() noexcept;
    // Takes the copy out of the memo, when the entry is still the one the scope made.
    void forget_copy() noexcept;

    PyObject* memo_;
    py::Ref original_id_;
    PyObject* copy_;
    std::vector<py::Ref> made_;
    std::unordered_set<PyObject*> made_set_;
    py::Ref failure_;
    bool open_ = false;
    bool kept_ = false;
    DeepCopyScope* previous_;
};

}  // namespace ombrelix::bindings
