#pragma once
// Conversions between Python objects and native values. `from_py<T>` throws PyErrorSet with the Python
// exception set (TypeError "'<type>' object cannot be cast as '<expected>'" for a wrong type, the
// interpreter's own errors for numbers); `to_py` returns a new reference.
#include <climits>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "bindings/py/errors.hpp"
#include "bindings/py/ref.hpp"
#include "ombrelix/num/big_uint.hpp"
#include "ombrelix/record/date_time.hpp"

namespace ombrelix::py {

template <class T, class Enable = void>
struct FromPy;  // specialise: static T convert(PyObject*)

template <class T>
T from_py(PyObject* obj) {
    return FromPy<T>::convert(obj);
}

// A bool, or a NumPy boolean scalar (numpy.bool_), which scripts get from arrays and comparisons; an int is
// refused like any other object.
bool bool_of(PyObject* obj);
template <>
struct FromPy<bool> {
    static bool convert(PyObject* obj) { return bool_of(obj); }
};

template <class T>
struct FromPy<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static T convert(PyObject* obj) {
        Ref index = Ref::check(PyNumber_Index(obj));
        // Narrow unsigned types go through the signed range, so that -1 is out of range like 256 is.
        if constexpr (std::is_signed_v<T> || sizeof(T) < sizeof(long long)) {
            long long v = PyLong_AsLongLong(index.get());
            if (v == -1 && PyErr_Occurred()) throw_error_set();
            if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max()) out_of_range();
            return static_cast<T>(v);
        } else {
            unsigned long long v = PyLong_AsUnsignedLongLong(index.get());
            if (v == static_cast<unsigned long long>(-1) && PyErr_Occurred()) throw_error_set();
            if (v > std::numeric_limits<T>::max()) out_of_range();
            return static_cast<T>(v);
        }
    }
    [[noreturn]] static void out_of_range() {
        raise(PyExc_OverflowError, "out of range integral type conversion attempted");
    }
};

template <>
struct FromPy<double> {
    static double convert(PyObject* obj) {
        if (PyFloat_CheckExact(obj)) return PyFloat_AS_DOUBLE(obj);  // the common case, without a call
        double v = PyFloat_AsDouble(obj);
        if (v == -1.0 && PyErr_Occurred()) throw_error_set();
        return v;
    }
};

template <>
struct FromPy<std::string> {
    static std::string convert(PyObject* obj) {
        if (!PyUnicode_Check(obj)) raise_cast_error(obj, "str");
        Py_ssize_t size = 0;
        const char* utf8 = PyUnicode_AsUTF8AndSize(obj, &size);
        if (!utf8) throw_error_set();
        return std::string(utf8, static_cast<size_t>(size));
    }
};

template <>
struct FromPy<Ref> {
    static Ref convert(PyObject* obj) { return Ref::borrow(obj); }
};

template <class T>
struct FromPy<std::optional<T>> {
    static std::optional<T> convert(PyObject* obj) {
        if (obj == Py_None) return std::nullopt;
        return from_py<T>(obj);
    }
};

// Items of a sequence (a str is refused: it is a sequence of characters, never meant as a list).
void check_sequence(PyObject* obj);
template <class T>
struct FromPy<std::vector<T>> {
    static std::vector<T> convert(PyObject* obj) {
        check_sequence(obj);
        Ref fast = Ref::check(PySequence_Fast(obj, ""));
        Py_ssize_t n = PySequence_Fast_GET_SIZE(fast.get());
        PyObject** items = PySequence_Fast_ITEMS(fast.get());
        std::vector<T> out;
        out.reserve(static_cast<size_t>(n));
        for (Py_ssize_t i = 0; i < n; ++i) out.push_back(from_py<T>(items[i]));
        return out;
    }
};

// A dict (or an instance of a subclass) as it was passed, borrowed for the call: TypeError "'<type>' object
// cannot be cast as 'PyDict'" for anything else.
struct Dict {
    PyObject* object;
};
template <>
struct FromPy<Dict> {
    static Dict convert(PyObject* obj) {
        if (!PyDict_Check(obj)) raise_cast_error(obj, "PyDict");
        return Dict{obj};
    }
};

// The entries of a dict, each key and value converted (a repeated converted key keeps the last value).
template <class K, class V>
struct FromPy<std::map<K, V>> {
    static std::map<K, V> convert(PyObject* obj) {
        PyObject* dict = from_py<Dict>(obj).object;
        std::map<K, V> out;
        PyObject* key = nullptr;
        PyObject* value = nullptr;
        Py_ssize_t pos = 0;
        while (PyDict_Next(dict, &pos, &key, &value)) out.insert_or_assign(from_py<K>(key), from_py<V>(value));
        return out;
    }
};

// Arbitrary-size integers, as fixed-width two's complement little-endian bytes. OverflowError when the
// value does not fit (or is negative for an unsigned target).
void int_to_bytes(PyObject* obj, unsigned char* out, size_t size, bool is_signed);
Ref int_from_bytes(const unsigned char* bytes, size_t size, bool is_signed);

// Integers of any size: an int (or an object with __index__) of zero or more; OverflowError for a negative one.
template <>
struct FromPy<num::BigUint> {
    static num::BigUint convert(PyObject* obj);
};
Ref to_py(const num::BigUint& value);
// An int from 0 to 2^128 - 1 (Python's OverflowError outside).
unsigned __int128 u128_from_py(PyObject* obj);
Ref u128_to_py(unsigned __int128 value);
template <>
struct FromPy<unsigned __int128> {
    static unsigned __int128 convert(PyObject* obj) { return u128_from_py(obj); }
};

// The contents of a bytes object (a subclass too), valid while it lives; TypeError "'<type>' object cannot be
// cast as 'bytes'" for anything else.
std::span<const std::uint8_t> bytes_of(PyObject* obj);
Ref bytes_to_py(std::span<const std::uint8_t> bytes);

// Python decimal.Decimal <-> its text; the native decimal type builds on these.
PyObject* decimal_type();
bool is_decimal(PyObject* obj);
std::string decimal_text(PyObject* obj);  // str() of a Decimal; TypeError for anything else
Ref make_decimal(std::string_view text);

// An aware datetime <-> the UTC date-time of the record layer.
record::UtcDateTime datetime_to_utc(PyObject* obj);   // TypeError for naive datetimes and other types
Ref datetime_from_utc(const record::UtcDateTime& t);  // an aware datetime in UTC (microsecond precision)
// A datetime whose tzinfo equals datetime.timezone.utc: TypeError "expected a datetime with non-None tzinfo"
// for a naive one, ValueError "expected datetime.timezone.utc" for another zone (even at offset zero when
// it compares unequal).
record::UtcDateTime utc_datetime_of(PyObject* obj);
// A timedelta of whole seconds and nanoseconds (microsecond precision, normalised as Python does).
Ref timedelta_to_py(std::int64_t seconds, std::uint32_t nanos);
template <>
struct FromPy<record::UtcDateTime> {
    static record::UtcDateTime convert(PyObject* obj) { return utc_datetime_of(obj); }
};

// ---- native -> Python ----

struct None {};
inline Ref to_py(None) { return Ref::borrow(Py_None); }
inline Ref to_py(Ref r) { return r; }
inline Ref to_py(bool v) { return Ref::borrow(v ? Py_True : Py_False); }
inline Ref to_py(double v) { return Ref::check(PyFloat_FromDouble(v)); }
inline Ref to_py(std::string_view v) {
    return Ref::check(PyUnicode_FromStringAndSize(v.data(), static_cast<Py_ssize_t>(v.size())));
}
inline Ref to_py(const std::string& v) { return to_py(std::string_view(v)); }
inline Ref to_py(const char* v) { return to_py(std::string_view(v)); }
template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
Ref to_py(T v) {
    if constexpr (std::is_signed_v<T>)
        return Ref::check(PyLong_FromLongLong(v));
    else
        return Ref::check(PyLong_FromUnsignedLongLong(v));
}
template <class T>
Ref to_py(const std::optional<T>& v) {
    return v ? to_py(*v) : to_py(None{});
}
template <class T>
Ref to_py(const std::vector<T>& items) {
    Ref list = Ref::check(PyList_New(static_cast<Py_ssize_t>(items.size())));
    for (size_t i = 0; i < items.size(); ++i)
        PyList_SET_ITEM(list.get(), static_cast<Py_ssize_t>(i), to_py(items[i]).release());
    return list;
}
template <class... Ts>
Ref to_py(const std::tuple<Ts...>& t) {
    Ref tuple = Ref::check(PyTuple_New(sizeof...(Ts)));
    std::apply(
        [&](const auto&... items) {
            Py_ssize_t i = 0;
            ((PyTuple_SET_ITEM(tuple.get(), i++, to_py(items).release())), ...);
        },
        t);
    return tuple;
}
template <class A, class B>
Ref to_py(const std::pair<A, B>& p) {
    return to_py(std::tuple<const A&, const B&>(p.first, p.second));
}
// A dict from (key, value) pairs, in the pairs' order.
template <class K, class V>
Ref to_py_dict(const std::vector<std::pair<K, V>>& entries) {
    Ref dict = Ref::check(PyDict_New());
    for (const auto& [k, v] : entries) {
        if (PyDict_SetItem(dict.get(), to_py(k).get(), to_py(v).get()) < 0) throw_error_set();
    }
    return dict;
}

}  // namespace ombrelix::py
