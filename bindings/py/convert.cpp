#include "bindings/py/convert.hpp"

#include <datetime.h>

namespace ombrelix::py {

void check_sequence(PyObject* obj) {
    if (PyUnicode_Check(obj)) raise_type_error("Can't extract `str` to `Vec`");
    if (!PySequence_Check(obj)) raise_cast_error(obj, "Sequence");
}

void int_to_bytes(PyObject* obj, unsigned char* out, size_t size, bool is_signed) {
    Ref index = Ref::check(PyNumber_Index(obj));
    if (_PyLong_AsByteArray(reinterpret_cast<PyLongObject*>(index.get()), out, size, /*little_endian=*/1,
                            is_signed ? 1 : 0) < 0) {
        throw_error_set();
    }
}

Ref int_from_bytes(const unsigned char* bytes, size_t size, bool is_signed) {
    return Ref::check(_PyLong_FromByteArray(bytes, size, /*little_endian=*/1, is_signed ? 1 : 0));
}

namespace {

PyObject* imported_attr(PyObject** cell, const char* module, const char* name) {
    if (*cell) return *cell;
    Ref mod = Ref::check(PyImport_ImportModule(module));
    *cell = Ref::check(PyObject_GetAttrString(mod.get(), name)).release();  // kept for the process
    return *cell;
}

PyObject* g_decimal_type = nullptr;

void ensure_datetime_api() {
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

Ref datetime_from_utc(const record::UtcDateTime& t) {
    ensure_datetime_api();
    // timedelta arithmetic from the epoch covers every year datetime can hold, unlike gmtime.
    Ref epoch = Ref::check(PyDateTimeAPI->DateTime_FromDateAndTime(1970, 1, 1, 0, 0, 0, 0, PyDateTime_TimeZone_UTC,
                                                                   PyDateTimeAPI->DateTimeType));
    std::int64_t days = t.seconds / 86400;
    std::int64_t rem = t.seconds % 86400;
    if (rem < 0) {
        rem += 86400;
        days -= 1;
    }
    if (days > INT_MAX || days < INT_MIN) raise(PyExc_OverflowError, "timestamp out of range for datetime");
    Ref delta = Ref::check(PyDelta_FromDSU(static_cast<int>(days), static_cast<int>(rem), static_cast<int>(t.nanos / 1000)));
    return Ref::check(PyNumber_Add(epoch.get(), delta.get()));
}

}  // namespace ombrelix::py
