#include "bindings/dalvorin/provider_datetime.hpp"

#include <datetime.h>

namespace ombrelix::bindings {

bool is_utc_datetime(PyObject* obj) {
    if (!PyDateTimeAPI) {
        PyDateTime_IMPORT;
        if (!PyDateTimeAPI) py::throw_error_set();
    }
    if (!PyDateTime_Check(obj)) return false;
    const int equal = PyObject_RichCompareBool(PyDateTime_DATE_GET_TZINFO(obj), PyDateTime_TimeZone_UTC, Py_EQ);
    if (equal < 0) py::throw_error_set();
    return equal == 1;
}

py::Ref provider_datetime(record::UtcDateTime t) {
    constexpr std::uint32_t kSecond = 1'000'000'000;
    if (t.nanos >= kSecond) {
        t.nanos -= kSecond;
        if (PyErr_WarnEx(PyExc_UserWarning, "ignored leap-second, `datetime` does not support leap-seconds", 1) < 0) {
            PyErr_WriteUnraisable(nullptr);
        }
    }
    return py::datetime_from_utc(t);
}

}  // namespace ombrelix::bindings

namespace ombrelix::py {

bindings::UtcDatetimeArg FromPy<bindings::UtcDatetimeArg>::convert(PyObject* obj) {
    if (!bindings::is_utc_datetime(obj))
        raise_type_error("expected a datetime.datetime whose tzinfo is datetime.timezone.utc");
    return {datetime_to_utc(obj)};
}

}  // namespace ombrelix::py
