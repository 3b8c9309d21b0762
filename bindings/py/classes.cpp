#include "bindings/py/classes.hpp"

#include <fmt/format.h>

namespace ombrelix::py {
namespace {

template <class Entry>
Entry* terminated_copy(const std::vector<Entry>& entries) {
    if (entries.empty()) return nullptr;
    // Type objects keep pointers into these tables for the life of the process.
    auto* table = new Entry[entries.size() + 1]{};
    std::copy(entries.begin(), entries.end(), table);
    return table;
}

bool has_slot(const ClassDef& def, int slot) {
    for (const auto& s : def.slots) {
        if (s.slot == slot) return true;
    }
    return false;
}

}  // namespace

PyTypeObject* create_type(const ClassDef& def, size_t basicsize, destructor dealloc) {
    std::vector<PyType_Slot> slots = def.slots;
    slots.push_back({Py_tp_dealloc, reinterpret_cast<void*>(dealloc)});
    if (!def.doc.empty()) slots.push_back({Py_tp_doc, const_cast<char*>(keep_text(def.doc))});
    if (auto* methods = terminated_copy(def.methods)) slots.push_back({Py_tp_methods, methods});
    if (auto* getset = terminated_copy(def.getset)) slots.push_back({Py_tp_getset, getset});
    slots.push_back({0, nullptr});

    unsigned int flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_IMMUTABLETYPE;
    if (def.subclassable) flags |= Py_TPFLAGS_BASETYPE;
    // Without a constructor the type must refuse instantiation, or object.__new__ would hand out an
    // instance with no record.
    if (!has_slot(def, Py_tp_new)) flags |= Py_TPFLAGS_DISALLOW_INSTANTIATION;

    // A class without a module reports "builtins", named so explicitly (a name without a dot is deprecated).
    std::string full_name = (def.module.empty() ? std::string("builtins") : def.module) + "." + def.name;
    PyType_Spec spec{keep_text(full_name), static_cast<int>(basicsize), 0, flags, slots.data()};
    PyObject* type = PyType_FromSpec(&spec);
    if (!type) {
        Ref cause = Ref::steal(PyErr_GetRaisedException());
        Ref error = Ref::steal(PyObject_CallFunction(
            PyExc_RuntimeError, "s", ("An error occurred while initializing class " + def.name).c_str()));
        if (!error) throw_error_set();
        PyException_SetCause(error.get(), cause.release());
        PyErr_SetRaisedException(error.release());
        throw_error_set();
    }
    return reinterpret_cast<PyTypeObject*>(type);  // kept in its cell for the process
}

void raise_already_borrowed() { raise_runtime_error("Already borrowed"); }
void raise_already_mutably_borrowed() { raise_runtime_error("Already mutably borrowed"); }

void check_owner_thread(const ClassInfo& info, std::thread::id owner) {
    if (owner != std::this_thread::get_id()) panic(info.native_path + " is unsendable, but sent to another thread");
}

void report_dropped_on_other_thread(const ClassInfo& info) {
    Ref saved = Ref::steal(PyErr_GetRaisedException());
    PyErr_SetString(PyExc_RuntimeError,
                    (info.native_path + " is unsendable, but is being dropped on another thread").c_str());
    PyErr_WriteUnraisable(nullptr);
    PyErr_SetRaisedException(saved.release());
}

}  // namespace ombrelix::py
