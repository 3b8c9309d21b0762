#pragma once
// Native records as Python classes. Each class is described once (`class_def<T>()`, specialised next to
// its binding); its type object is created from that description on first need and kept for the process.
// Instances own their record and carry a borrow counter, so that a re-entrant call fails at once
// ("Already borrowed" / "Already mutably borrowed") instead of aliasing a record that is being changed.
#include <atomic>
#include <cstdint>
#include <new>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "bindings/py/function.hpp"

namespace ombrelix::py {

struct ClassDef {
    std::string name;         // the Python name
    std::string module;       // __module__; empty for none ("builtins")
    std::string doc;          // the whole doc text (see doc_with_signature) or empty for no __doc__
    std::string native_path;  // names the record in thread-binding faults
    bool subclassable = false;
    bool thread_bound = false;  // usable only on the creating thread
    bool frozen = false;        // immutable instances: no borrow counter
    std::vector<PyMethodDef> methods;
    std::vector<PyGetSetDef> getset;
    std::vector<PyType_Slot> slots;  // further slots: Py_tp_new, Py_tp_repr, Py_tp_hash, ...
};

template <class T>
ClassDef class_def();  // specialise once per class

template <class T>
struct Instance {
    PyObject ob_base;
    std::atomic<std::int64_t> borrow;  // 0 free, n > 0 shared borrows, -1 one exclusive borrow
    std::thread::id owner;
    bool has_value;
    alignas(T) unsigned char storage[sizeof(T)];

    T& value() { return *std::launder(reinterpret_cast<T*>(storage)); }
};

struct ClassInfo {
    PyTypeObject* type = nullptr;
    std::string name;
    std::string native_path;
    bool thread_bound = false;
    bool frozen = false;
};

// Creates the type object from a description (RuntimeError "An error occurred while initializing class X"
// with the underlying error as cause on failure).
PyTypeObject* create_type(const ClassDef& def, size_t basicsize, destructor dealloc);
[[noreturn]] void raise_already_borrowed();
[[noreturn]] void raise_already_mutably_borrowed();
void check_owner_thread(const ClassInfo& info, std::thread::id owner);
void report_dropped_on_other_thread(const ClassInfo& info);

template <class T>
void instance_dealloc(PyObject* obj);

template <class T>
ClassInfo& class_info() {
    static ClassInfo info;
    if (!info.type) {
        ClassDef def = class_def<T>();
        info.name = def.name;
        info.native_path = def.native_path;
        info.thread_bound = def.thread_bound;
        info.frozen = def.frozen;
        info.type = create_type(def, sizeof(Instance<T>), &instance_dealloc<T>);
    }
    return info;
}

// The class's type object (a borrowed reference), created on first need.
template <class T>
PyTypeObject* type_of() {
    return class_info<T>().type;
}

template <class T>
void instance_dealloc(PyObject* obj) {
    auto* inst = reinterpret_cast<Instance<T>*>(obj);
    PyTypeObject* type = Py_TYPE(obj);
    if (inst->has_value) {
        const ClassInfo& info = class_info<T>();
        if (info.thread_bound && inst->owner != std::this_thread::get_id()) {
            report_dropped_on_other_thread(info);  // the record is leaked rather than dropped on a foreign thread
        } else {
            inst->value().~T();
        }
    }
    type->tp_free(obj);
    Py_DECREF(type);
}

// A new instance of `type` without its record, borrowed exclusively until fill_instance gives it one.
template <class T>
Ref alloc_unfilled_instance(PyTypeObject* type) {
    Ref obj = Ref::check(type->tp_alloc(type, 0));
    auto* inst = reinterpret_cast<Instance<T>*>(obj.get());
    new (&inst->borrow) std::atomic<std::int64_t>(-1);
    inst->owner = std::this_thread::get_id();
    inst->has_value = false;
    return obj;
}

// Gives an instance of alloc_unfilled_instance its record, and ends the borrow.
template <class T>
void fill_instance(PyObject* obj, T&& value) {
    auto* inst = reinterpret_cast<Instance<T>*>(obj);
    new (inst->storage) T(std::move(value));
    inst->has_value = true;
    inst->borrow.store(0);
}

// A new instance of `type` (T's type or a Python subclass of it) owning `value`.
template <class T>
Ref alloc_instance(PyTypeObject* type, T&& value) {
    Ref obj = alloc_unfilled_instance<T>(type);
    fill_instance<T>(obj.get(), std::move(value));
    return obj;
}

// Wraps a native value into a new Python instance of its class.
template <class T>
Ref wrap(T value) {
    return alloc_instance<T>(type_of<T>(), std::move(value));
}

// A Python instance of T's class made before its record, for a record whose making runs Python code that may
// refer to the instance (a copy whose held objects refer to it). Until `fill` gives it the record it is borrowed
// exclusively, so that such code gets "Already borrowed" (or "Already mutably borrowed") instead of an empty
// record; one never filled stays so, and is dropped without a record.
template <class T>
class UnfilledInstance {
public:
    UnfilledInstance() : object_(alloc_unfilled_instance<T>(type_of<T>())) {
        OMBRELIX_CHECK(!class_info<T>().frozen, "an immutable class has no borrow that keeps an unfilled instance");
    }

    PyObject* get() const { return object_.get(); }
    Ref fill(T value) && {
        fill_instance<T>(object_.get(), std::move(value));
        return std::move(object_);
    }

private:
    Ref object_;
};

template <class T>
bool is_instance(PyObject* obj) {
    return PyObject_TypeCheck(obj, type_of<T>());
}

// Type check: TypeError "'<type>' object cannot be cast as '<Class>'" when obj is not a T.
template <class T>
Instance<T>* downcast(PyObject* obj) {
    if (!is_instance<T>(obj)) raise_cast_error(obj, class_info<T>().name);
    auto* inst = reinterpret_cast<Instance<T>*>(obj);
    const ClassInfo& info = class_info<T>();
    if (info.thread_bound) check_owner_thread(info, inst->owner);
    return inst;
}

// A shared borrow of an instance's record for the length of a call.
template <class T>
class Borrowed {
public:
    explicit Borrowed(PyObject* obj) : inst_(downcast<T>(obj)), counted_(!class_info<T>().frozen) {
        if (!counted_) return;
        std::int64_t n = inst_->borrow.load();
        do {
            if (n < 0) raise_already_mutably_borrowed();
        } while (!inst_->borrow.compare_exchange_weak(n, n + 1));
    }
    Borrowed(Borrowed&& o) noexcept : inst_(std::exchange(o.inst_, nullptr)), counted_(o.counted_) {}
    ~Borrowed() {
        if (inst_ && counted_) inst_->borrow.fetch_sub(1);
    }
    const T& operator*() const { return inst_->value(); }
    const T* operator->() const { return &inst_->value(); }
    PyObject* object() const { return &inst_->ob_base; }

private:
    Instance<T>* inst_;
    bool counted_;
};

// An exclusive borrow of an instance's record for the length of a call.
template <class T>
class BorrowedMut {
public:
    explicit BorrowedMut(PyObject* obj) : inst_(downcast<T>(obj)) {
        OMBRELIX_CHECK(!class_info<T>().frozen, "an immutable class cannot be borrowed mutably");
        std::int64_t expected = 0;
        if (!inst_->borrow.compare_exchange_strong(expected, -1)) raise_already_borrowed();
    }
    BorrowedMut(BorrowedMut&& o) noexcept : inst_(std::exchange(o.inst_, nullptr)) {}
    ~BorrowedMut() {
        if (inst_) inst_->borrow.store(0);
    }
    T& operator*() const { return inst_->value(); }
    T* operator->() const { return &inst_->value(); }
    PyObject* object() const { return &inst_->ob_base; }

private:
    Instance<T>* inst_;
};

// An argument taken as the object itself after the type check, without a borrow: it may be kept.
template <class T>
struct Typed {
    Ref object;
};

template <class T>
struct FromPy<Typed<T>> {
    static Typed<T> convert(PyObject* obj) {
        downcast<T>(obj);
        return Typed<T>{Ref::borrow(obj)};
    }
};
template <class T>
struct FromPy<Borrowed<T>> {
    static Borrowed<T> convert(PyObject* obj) { return Borrowed<T>(obj); }
};
template <class T>
struct FromPy<BorrowedMut<T>> {
    static BorrowedMut<T> convert(PyObject* obj) { return BorrowedMut<T>(obj); }
};

// ---- methods, getters and constructors ----

template <class F>
struct MethodTraits;
template <class R, class S, class... A>
struct MethodTraits<R (*)(S&, A...)> {
    using Self = std::remove_const_t<S>;
    static constexpr bool exclusive = !std::is_const_v<S>;
    static constexpr bool takes_args = sizeof...(A) > 0;
    static constexpr bool takes_object = false;
};
// A method that needs its Python object beside its record (to key something by the object or hand it out):
// `R fn(const Borrowed<T>&, ...)`, under a shared borrow.
template <class R, class T, class... A>
struct MethodTraits<R (*)(const Borrowed<T>&, A...)> {
    using Self = T;
    static constexpr bool exclusive = false;
    static constexpr bool takes_args = sizeof...(A) > 0;
    static constexpr bool takes_object = true;
};

// What a method takes as its self: the borrow itself, or the record it lends.
template <class Traits, class B>
decltype(auto) method_self(B& borrowed) {
    if constexpr (Traits::takes_object)
        return (borrowed);
    else
        return *borrowed;
}

template <auto Fn>
Ref call_method(PyObject* self, const Args* args) {
    using Traits = MethodTraits<decltype(Fn)>;
    using Self = typename Traits::Self;
    auto run = [&](auto& borrowed) {
        return invoke_to_py([&] {
            if constexpr (Traits::takes_args)
                return Fn(method_self<Traits>(borrowed), *args);
            else
                return Fn(method_self<Traits>(borrowed));
        });
    };
    if constexpr (Traits::exclusive) {
        BorrowedMut<Self> b(self);
        return run(b);
    } else {
        Borrowed<Self> b(self);
        return run(b);
    }
}

template <auto Fn>
PyObject* method_fastcall(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return call_boundary(
        [&]() -> PyObject* {
            Args a(signature_of<Fn>(), args, nargs, kwnames);
            return call_method<Fn>(self, &a).release();
        },
        nullptr);
}

template <auto Fn>
PyObject* method_noargs(PyObject* self, PyObject*) {
    return call_boundary([&]() -> PyObject* { return call_method<Fn>(self, nullptr).release(); }, nullptr);
}

// A method `R fn(const T&, const Args&)` (shared borrow of self), `R fn(T&, const Args&)` (exclusive),
// `R fn(const Borrowed<T>&, const Args&)` (shared, with the object), or the same without Args for a method
// taking no arguments. `params` is e.g. "($self, a, b=1)".
template <auto Fn>
PyMethodDef method(const char* name, std::string_view params, std::string_view doc, const char* class_name) {
    const char* full_doc = keep_text(doc_with_signature(name, params, doc));
    if constexpr (MethodTraits<decltype(Fn)>::takes_args) {
        signature_of<Fn>() = Signature::parse(std::string(class_name) + "." + name, params);
        return PyMethodDef{name, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&method_fastcall<Fn>)),
                           METH_FASTCALL | METH_KEYWORDS, full_doc};
    } else {
        return PyMethodDef{name, reinterpret_cast<PyCFunction>(&method_noargs<Fn>), METH_NOARGS, full_doc};
    }
}

template <auto Fn>
PyObject* chain_fastcall(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return call_boundary(
        [&]() -> PyObject* {
            Args a(signature_of<Fn>(), args, nargs, kwnames);
            call_method<Fn>(self, &a);
            return Ref::borrow(self).release();
        },
        nullptr);
}

// A changing method of a builder that returns the object itself, so that calls chain: `void fn(T&, const
// Args&)` (or a Result<void, E>) under an exclusive borrow of self.
template <auto Fn>
PyMethodDef chain_method(const char* name, std::string_view params, std::string_view doc, const char* class_name) {
    static_assert(MethodTraits<decltype(Fn)>::exclusive && MethodTraits<decltype(Fn)>::takes_args);
    signature_of<Fn>() = Signature::parse(std::string(class_name) + "." + name, params);
    return PyMethodDef{name, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&chain_fastcall<Fn>)),
                       METH_FASTCALL | METH_KEYWORDS, keep_text(doc_with_signature(name, params, doc))};
}

template <auto Fn>
PyObject* getter_trampoline(PyObject* self, void*) {
    return call_boundary([&]() -> PyObject* { return call_method<Fn>(self, nullptr).release(); }, nullptr);
}

// A read-only attribute computed by `R fn(const T&)`.
template <auto Fn>
PyGetSetDef getter(const char* name, const char* doc = nullptr) {
    return PyGetSetDef{name, &getter_trampoline<Fn>, nullptr, doc, nullptr};
}

template <auto Fn>
PyObject* unary_slot_trampoline(PyObject* self) {
    return call_boundary([&]() -> PyObject* { return call_method<Fn>(self, nullptr).release(); }, nullptr);
}

// A unary special method (Py_tp_repr, Py_tp_str, Py_tp_iter, ...) computed by `R fn(const T&)`.
template <auto Fn>
PyType_Slot unary_slot(int slot) {
    return PyType_Slot{slot, reinterpret_cast<void*>(&unary_slot_trampoline<Fn>)};
}

// tp_new from a constructor `T fn(const Args&)` (or Result<T, E>) checked against `params`.
template <auto Fn>
PyObject* new_trampoline(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    return call_boundary(
        [&]() -> PyObject* {
            std::vector<PyObject*> flat;
            Py_ssize_t nargs = PyTuple_GET_SIZE(args);
            for (Py_ssize_t i = 0; i < nargs; ++i) flat.push_back(PyTuple_GET_ITEM(args, i));
            Ref kwnames;
            if (kwargs && PyDict_GET_SIZE(kwargs) > 0) {
                kwnames = Ref::check(PyTuple_New(PyDict_GET_SIZE(kwargs)));
                PyObject *key, *value;
                Py_ssize_t pos = 0, k = 0;
                while (PyDict_Next(kwargs, &pos, &key, &value)) {
                    PyTuple_SET_ITEM(kwnames.get(), k++, Ref::borrow(key).release());
                    flat.push_back(value);
                }
            }
            Args a(signature_of<Fn>(), flat.data(), nargs, kwnames.get());
            auto made = value_or_raise(Fn(a));
            return alloc_instance<decltype(made)>(type, std::move(made)).release();
        },
        nullptr);
}

// The constructor slot for a class whose text signature parameters are `params`.
template <auto Fn>
PyType_Slot constructor(std::string_view class_name, std::string_view params) {
    signature_of<Fn>() = Signature::parse(std::string(class_name), params);
    return PyType_Slot{Py_tp_new, reinterpret_cast<void*>(&new_trampoline<Fn>)};
}

}  // namespace ombrelix::py
