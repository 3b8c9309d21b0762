/*
 * Converts Python objects to and from native values: bools (NumPy's boolean scalar too), integers
 * of any size or 128 bits through little-endian byte buffers, bytes, decimal.Decimal through its
 * text, and aware datetimes and timedeltas through the record layer's UTC time. Every integer path
 * ends in int_to_bytes or int_from_bytes, so a value that does not fit raises Python's own
 * OverflowError. The Decimal type and the datetime C API are loaded on first use and kept for the
 * process. Failures leave a Python exception set and throw through throw_error_set or the raise
 * helpers.
 */
#include "bindings/py/convert.hpp"

#include <datetime.h>

#include "bindings/py/interrupt.hpp"

namespace ombrelix::py {

namespace {

// numpy.bool_ (named "bool" since NumPy 2), told by its type's module and name: NumPy need not be installed.
bool is_numpy_bool(PyObject* obj) {
    // The type's own __module__ must equal "numpy" exactly, so a subclass defined in another
    // module is refused.
    PyObject* type = reinterpret_cast<PyObject*>(Py_TYPE(obj));
    Ref module = Ref::steal(PyObject_GetAttrString(type, "__module__"));
    Ref name = Ref::steal(PyType_GetName(Py_TYPE(obj)));
    if (!module || !name) {
        clear_raised_exception();  // a metaclass's own __module__ may raise
        return false;
    }
    return PyUnicode_Check(module.get()) && PyUnicode_CompareWithASCIIString(module.get(), "numpy") == 0 &&
           (PyUnicode_CompareWithASCIIString(name.get(), "bool_") == 0 ||
            PyUnicode_CompareWithASCIIString(name.get(), "bool") == 0);
}

}  // namespace

bool bool_of(PyObject* obj) {
    // A real bool is answered by identity with the True singleton, without calling __bool__.
    if (PyBool_Check(obj)) return obj == Py_True;
    if (!is_numpy_bool(obj)) raise_cast_error(obj, "bool");
    // Only a NumPy boolean reaches here; -1 means its __bool__ raised.
    const int truth = PyObject_IsTrue(obj);
    if (truth < 0) throw_error_set();
    return truth == 1;
}

void check_sequence(PyObject* obj) {
    // A str is tested first because it would also pass PySequence_Check.
    if (PyUnicode_Check(obj)) raise_type_error("Can't extract `str` to `Vec`");
    if (!PySequence_Check(obj)) raise_cast_error(obj, "Sequence");
}

void int_to_bytes(PyObject* obj, unsigned char* out, size_t size, bool is_signed) {
    // PyNumber_Index accepts any object with __index__; the byte conversion raises OverflowError
    // when the value needs more than `size` bytes, or is negative for an unsigned target.
    Ref index = Ref::check(PyNumber_Index(obj));
    if (_PyLong_AsByteArray(reinterpret_cast<PyLongObject*>(index.get()), out, size, /*little_endian=*/1,
                            is_signed ? 1 : 0) < 0) {
        throw_error_set();
    }
}

Ref int_from_bytes(const unsigned char* bytes, size_t size, bool is_signed) {
    return Ref::check(_PyLong_FromByteArray(bytes, size, /*little_endian=*/1, is_signed ? 1 : 0));
}

num::BigUint FromPy<num::BigUint>::convert(PyObject* obj) {
    Ref index = Ref::check(PyNumber_Index(obj));
    // The bit count of the absolute value; -1 with an exception set is a failure, not a size.
    const auto bits = _PyLong_NumBits(index.get());
    if (bits == static_cast<size_t>(-1) && PyErr_Occurred()) throw_error_set();
    // Zero needs no bytes, so it returns the default value without calling the byte conversion.
    if (bits == 0) return {};
    // Rounds up to whole 32-bit digits: 2^32 has 33 bits, giving (33 + 31) / 32 = 2 digits and 8
    // bytes.
    std::vector<std::uint32_t> digits((bits + 31) / 32);
    std::vector<unsigned char> bytes(digits.size() * 4);
    // Refuses a negative value with Python's OverflowError.
    int_to_bytes(index.get(), bytes.data(), bytes.size(), false);
    // Bytes are least significant first, so bytes 4i to 4i+3 form digit i with byte 4i as its low
    // byte.
    for (size_t i = 0; i < digits.size(); ++i) {
        digits[i] = static_cast<std::uint32_t>(bytes[4 * i]) | static_cast<std::uint32_t>(bytes[4 * i + 1]) << 8 |
                    static_cast<std::uint32_t>(bytes[4 * i + 2]) << 16 |
                    static_cast<std::uint32_t>(bytes[4 * i + 3]) << 24;
    }
    return num::BigUint::from_digits(std::move(digits));
}

Ref to_py(const num::BigUint& value) {
    std::vector<unsigned char> bytes;
    bytes.reserve(value.digits().size() * 4);
    // Each digit emits its four bytes low first, matching the little-endian order int_from_bytes
    // reads; unsigned, so a set top bit is not read as a sign.
    for (std::uint32_t digit : value.digits()) {
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<unsigned char>(digit >> shift));
    }
    return int_from_bytes(bytes.data(), bytes.size(), false);
}

unsigned __int128 u128_from_py(PyObject* obj) {
    unsigned char bytes[16];
    int_to_bytes(obj, bytes, sizeof bytes, false);
    unsigned __int128 value = 0;
    // Starts from byte 15, the most significant, so it ends up shifted furthest.
    for (int i = 15; i >= 0; --i) value = value << 8 | bytes[i];
    return value;
}

Ref u128_to_py(unsigned __int128 value) {
    unsigned char bytes[16];
    // Lowest byte first: 0x0102 gives bytes[0] = 0x02, bytes[1] = 0x01 and zeros after.
    for (auto& byte : bytes) {
        byte = static_cast<unsigned char>(value);
        value >>= 8;
    }
    return int_from_bytes(bytes, sizeof bytes, false);
}

std::span<const std::uint8_t> bytes_of(PyObject* obj) {
    if (!PyBytes_Check(obj)) raise_cast_error(obj, "bytes");
    return {reinterpret_cast<const std::uint8_t*>(PyBytes_AS_STRING(obj)), static_cast<size_t>(PyBytes_GET_SIZE(obj))};
}

Ref bytes_to_py(std::span<const std::uint8_t> bytes) {
    return Ref::check(
        PyBytes_FromStringAndSize(reinterpret_cast<const char*>(bytes.data()), static_cast<Py_ssize_t>(bytes.size())));
}

namespace {

PyObject* imported_attr(PyObject** cell, const char* module, const char* name) {
    // Only a successful lookup fills the cell; a failed import leaves it null, so the next call
    // tries again.
    if (*cell) return *cell;
    Ref mod = Ref::check(PyImport_ImportModule(module));
    *cell = Ref::check(PyObject_GetAttrString(mod.get(), name)).release();  // kept for the process
    return *cell;
}

PyObject* g_decimal_type = nullptr;

void ensure_datetime_api() {
    // PyDateTime_IMPORT leaves PyDateTimeAPI null with an exception set when the capsule cannot be
    // loaded.
    if (!PyDateTimeAPI) {
        PyDateTime_IMPORT;
        if (!PyDateTimeAPI) throw_error_set();
    }
}

}  // namespace

PyObject* decimal_type() { return imported_attr(&g_decimal_type, "decimal", "Decimal"); }

bool is_decimal(PyObject* obj) {
    int r = PyObject_IsInstance(obj, decimal_type());
    if (r < 0) throw_error_set();
    return r == 1;
}

std::string decimal_text(PyObject* obj) {
    if (!is_decimal(obj)) raise_cast_error(obj, "Decimal");
    return str_of(obj);
}

Ref make_decimal(std::string_view text) {
    Ref arg = to_py(text);
    return Ref::check(PyObject_CallOneArg(decimal_type(), arg.get()));
}

record::UtcDateTime datetime_to_utc(PyObject* obj) {
    ensure_datetime_api();
    if (!PyDateTime_Check(obj)) raise_cast_error(obj, "PyDateTime");
    // utcoffset() returns None for a naive datetime, which is how naive ones are told apart.
    Ref offset = Ref::check(PyObject_CallMethod(obj, "utcoffset", nullptr));
    if (offset.get() == Py_None) raise_type_error("expected a timezone-aware datetime");
    record::CivilTime local{PyDateTime_GET_YEAR(obj),
                            static_cast<unsigned>(PyDateTime_GET_MONTH(obj)),
                            static_cast<unsigned>(PyDateTime_GET_DAY(obj)),
                            static_cast<unsigned>(PyDateTime_DATE_GET_HOUR(obj)),
                            static_cast<unsigned>(PyDateTime_DATE_GET_MINUTE(obj)),
                            static_cast<unsigned>(PyDateTime_DATE_GET_SECOND(obj)),
                            0};
    auto t = record::utc_from_civil(local);  // every datetime lies inside the calendar range
    OMBRELIX_CHECK(t.has_value(), "a datetime outside the calendar range");
    // The offset is subtracted from local time: +05:30 (0 days, 19800 s) turns 12:00 into 06:30
    // UTC, and -05:00 (-1 day, 68400 s) subtracts -18000 s, adding five hours. Microseconds of 200
    // against an offset's 500 give -300, borrowed below to 999700 and one second less.
    std::int64_t micros = PyDateTime_DATE_GET_MICROSECOND(obj) - PyDateTime_DELTA_GET_MICROSECONDS(offset.get());
    t->seconds -= static_cast<std::int64_t>(PyDateTime_DELTA_GET_DAYS(offset.get())) * 86400 +
                  PyDateTime_DELTA_GET_SECONDS(offset.get());
    if (micros < 0) {
        micros += 1000000;
        t->seconds -= 1;
    }
    t->nanos = static_cast<std::uint32_t>(micros * 1000);
    return *t;
}

record::UtcDateTime utc_datetime_of(PyObject* obj) {
    ensure_datetime_api();
    if (!PyDateTime_Check(obj)) raise_cast_error(obj, "PyDateTime");
    PyObject* tz = PyDateTime_DATE_GET_TZINFO(obj);
    if (tz == Py_None) raise_type_error("expected a datetime with non-None tzinfo");
    const int same = PyObject_RichCompareBool(tz, PyDateTime_TimeZone_UTC, Py_EQ);
    if (same < 0) throw_error_set();
    if (same == 0) raise_value_error("expected datetime.timezone.utc");
    return datetime_to_utc(obj);
}

Ref timedelta_to_py(std::int64_t seconds, std::uint32_t nanos) {
    ensure_datetime_api();
    // C++ division truncates toward zero, so -1 s first gives 0 days and -1 s, then becomes -1 day
    // and 86399 s, the normal form timedelta uses; nanos / 1000 drops sub-microsecond digits.
    std::int64_t days = seconds / 86400;
    std::int64_t rem = seconds % 86400;
    if (rem < 0) {
        rem += 86400;
        days -= 1;
    }
    // 999999999 days is timedelta's own bound.
    if (days > 999999999 || days < -999999999) raise(PyExc_OverflowError, "duration out of range for timedelta");
    return Ref::check(PyDelta_FromDSU(static_cast<int>(days), static_cast<int>(rem), nanos / 1000));
}

Ref datetime_from_utc(const record::UtcDateTime& t) {
    ensure_datetime_api();
    // timedelta arithmetic from the epoch covers every year datetime can hold, unlike gmtime.
    Ref epoch = Ref::check(PyDateTimeAPI->DateTime_FromDateAndTime(1970, 1, 1, 0, 0, 0, 0, PyDateTime_TimeZone_UTC,
                                                                   PyDateTimeAPI->DateTimeType));
    // The same floor split as in timedelta_to_py, for negative timestamps before the epoch.
    std::int64_t days = t.seconds / 86400;
    std::int64_t rem = t.seconds % 86400;
    if (rem < 0) {
        rem += 86400;
        days -= 1;
    }
    // PyDelta_FromDSU takes int days; a result outside datetime's years still raises OverflowError
    // from the addition.
    if (days > INT_MAX || days < INT_MIN) raise(PyExc_OverflowError, "timestamp out of range for datetime");
    Ref delta =
        Ref::check(PyDelta_FromDSU(static_cast<int>(days), static_cast<int>(rem), static_cast<int>(t.nanos / 1000)));
    return Ref::check(PyNumber_Add(epoch.get(), delta.get()));
}

}  // namespace ombrelix::py
