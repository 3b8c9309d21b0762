#pragma once
// Further parts of a class description (ClassDef): constructors that read *args and **kwargs themselves,
// writable attributes, equality, the mapping protocol and iterators. Each wraps a plain native function
// the way classes.hpp wraps methods: arguments converted, self borrowed (shared to read, exclusive to
// change), results converted, failures raised.
#include <optional>
#include <type_traits>

#include "bindings/py/classes.hpp"

namespace ombrelix::py {

// The arguments of a call as Python passed them: `args` a tuple, `kwargs` a dict or null when the call had
// no keyword mapping at all (an empty mapping, as in `C(**{})`, is an empty dict).
struct RawArgs {
    PyObject* args;
    PyObject* kwargs;

    Py_ssize_t positional() const { return PyTuple_GET_SIZE(args); }
    PyObject* at(Py_ssize_t i) const { return PyTuple_GET_ITEM(args, i); }
    // The keyword's value (borrowed), or null when it was not given. What a key's `__eq__` raises while it is
    // looked up is raised (PyErrorSet).
    PyObject* keyword(const char* name) const;
    // The keyword's value; TypeError "Missing required argument: <name>" when it was not given.
    PyObject* required(const char* name) const;
};

template <auto Fn>
PyObject* raw_new_trampoline(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    return call_boundary(
        [&]() -> PyObject* {
            auto made = value_or_raise(Fn(RawArgs{args, kwargs}));
            return alloc_instance<decltype(made)>(type, std::move(made)).release();
        },
        nullptr);
}

// tp_new from `T fn(const RawArgs&)` (or Result<T, E>), for constructors that accept several call shapes
// and give their own message for the others. The instance is of the class Python called (a subclass too).
template <auto Fn>
PyType_Slot raw_constructor() {
    return PyType_Slot{Py_tp_new, reinterpret_cast<void*>(&raw_new_trampoline<Fn>)};
}

// ---- writable attributes ----

template <class F>
struct SetterTraits;
template <class S, class V>
struct SetterTraits<void (*)(S&, V)> {
    using Self = S;
    using Value = std::decay_t<V>;
};

// The closure of a named property is the argument name its conversion errors give; "value" otherwise.
template <auto Set>
int setter_trampoline(PyObject* self, PyObject* value, void* closure) {
    using Traits = SetterTraits<decltype(Set)>;
    return call_boundary(
        [&]() -> int {
            if (!value) raise(PyExc_AttributeError, "can't delete attribute");
            auto converted = [&] {
                try {
                    return from_py<typename Traits::Value>(value);
                } catch (const PyErrorSet&) {
                    prefix_argument_error(closure ? static_cast<const char*>(closure) : "value");
                    throw;
                }
            }();
            BorrowedMut<typename Traits::Self> borrowed(self);
            Set(*borrowed, std::move(converted));
            return 0;
        },
        -1);
}

// An attribute read by `R get(const T&)` and written by `void set(T&, V)`: the value is converted first
// (a TypeError reads "argument 'value': ..."), then the record is borrowed exclusively. Deleting it fails.
template <auto Get, auto Set>
PyGetSetDef property(const char* name, const char* doc = nullptr) {
    return PyGetSetDef{name, &getter_trampoline<Get>, &setter_trampoline<Set>, doc, nullptr};
}

// The same, but a TypeError of the conversion reads "argument '<name>': ...".
template <auto Get, auto Set>
PyGetSetDef named_property(const char* name, const char* doc = nullptr) {
    return PyGetSetDef{name, &getter_trampoline<Get>, &setter_trampoline<Set>, doc, const_cast<char*>(name)};
}

// ---- equality ----

template <class T, auto Eq>
PyObject* richcompare_trampoline(PyObject* self, PyObject* other, int op) {
    return call_boundary(
        [&]() -> PyObject* {
            if ((op != Py_EQ && op != Py_NE) || !is_instance<T>(other)) Py_RETURN_NOTIMPLEMENTED;
            if (op == Py_NE) {
                // The negation of == as Python evaluates it (reflected operands included; no identity
                // shortcut, so a token with a NaN fee growth differs from itself).
                Ref result = Ref::check(PyObject_RichCompare(self, other, Py_EQ));
                const int equal = PyObject_IsTrue(result.get());
                if (equal < 0) throw_error_set();
                return to_py(equal == 0).release();
            }
            Borrowed<T> a(self);
            Borrowed<T> b(other);
            return to_py(Eq(*a, *b)).release();
        },
        nullptr);
}

// == and != between two instances of T by `bool eq(const T&, const T&)`; other operands and the ordering
// operators are left to Python (NotImplemented). Without a hash of its own the class is unhashable.
template <class T, auto Eq>
PyType_Slot equality() {
    return PyType_Slot{Py_tp_richcompare, reinterpret_cast<void*>(&richcompare_trampoline<T, Eq>)};
}

template <auto Fn>
Py_hash_t hash_trampoline(PyObject* self) {
    return call_boundary(
        [&]() -> Py_hash_t {
            using Self = typename MethodTraits<decltype(Fn)>::Self;
            Borrowed<Self> borrowed(self);
            return Fn(*borrowed);
        },
        -1);
}

// hash() by `Py_hash_t fn(const T&)`, which never gives -1 (Python's mark of a failed hash).
template <auto Fn>
PyType_Slot hash_slot() {
    return PyType_Slot{Py_tp_hash, reinterpret_cast<void*>(&hash_trampoline<Fn>)};
}

// ---- mapping protocol and iterators ----

template <auto Fn>
Py_ssize_t len_trampoline(PyObject* self) {
    return call_boundary(
        [&]() -> Py_ssize_t {
            using Self = typename MethodTraits<decltype(Fn)>::Self;
            Borrowed<Self> borrowed(self);
            return static_cast<Py_ssize_t>(value_or_raise(Fn(*borrowed)));
        },
        -1);
}

// len() by `R fn(const T&)`, R a size or a Result of one.
template <auto Fn>
PyType_Slot len_slot() {
    return PyType_Slot{Py_mp_length, reinterpret_cast<void*>(&len_trampoline<Fn>)};
}

template <auto Fn>
PyObject* subscript_trampoline(PyObject* self, PyObject* key) {
    return call_boundary(
        [&]() -> PyObject* {
            using Self = typename MethodTraits<decltype(Fn)>::Self;
            Borrowed<Self> borrowed(self);
            return invoke_to_py([&] { return Fn(*borrowed, key); }).release();
        },
        nullptr);
}

// obj[key] by `R fn(const T&, PyObject* key)`.
template <auto Fn>
PyType_Slot subscript_slot() {
    return PyType_Slot{Py_mp_subscript, reinterpret_cast<void*>(&subscript_trampoline<Fn>)};
}

template <auto Set, auto Delete>
int ass_subscript_trampoline(PyObject* self, PyObject* key, PyObject* value) {
    return call_boundary(
        [&]() -> int {
            if (!value) {
                Delete(self, key);
                return 0;
            }
            using Self = typename MethodTraits<decltype(Set)>::Self;
            BorrowedMut<Self> borrowed(self);
            Set(*borrowed, key, value);
            return 0;
        },
        -1);
}

// obj[key] = value by `void set(T&, PyObject* key, PyObject* value)` under an exclusive borrow, and
// del obj[key] by `void del(PyObject* self, PyObject* key)`, which runs before any check of self. Both
// report failures by raising.
template <auto Set, auto Delete>
PyType_Slot ass_subscript_slot() {
    return PyType_Slot{Py_mp_ass_subscript, reinterpret_cast<void*>(&ass_subscript_trampoline<Set, Delete>)};
}

template <auto Next>
PyObject* iternext_trampoline(PyObject* self) {
    return call_boundary(
        [&]() -> PyObject* {
            using Self = typename MethodTraits<decltype(Next)>::Self;
            BorrowedMut<Self> borrowed(self);
            auto item = Next(*borrowed);
            return item ? to_py(*item).release() : nullptr;  // null without an exception: the end
        },
        nullptr);
}

// An iterator: iter() gives the object itself, next() the values of `std::optional<V> next(T&)` until it
// gives nothing.
template <auto Next>
std::vector<PyType_Slot> iterator_slots() {
    return {PyType_Slot{Py_tp_iter, reinterpret_cast<void*>(&PyObject_SelfIter)},
            PyType_Slot{Py_tp_iternext, reinterpret_cast<void*>(&iternext_trampoline<Next>)}};
}

}  // namespace ombrelix::py
