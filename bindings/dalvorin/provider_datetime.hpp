#pragma once
// Date-times between the data provider and Python. Arguments are datetime.datetime objects whose tzinfo
// equals datetime.timezone.utc; results are aware UTC datetimes, microseconds truncated.
#include "bindings/py/convert.hpp"
#include "ombrelix/record/date_time.hpp"

namespace ombrelix::bindings {

// An argument that must be a datetime in UTC (naive ones and other zones are refused with a TypeError).
struct UtcDatetimeArg {
    record::UtcDateTime value;
};

// Whether `obj` is a datetime.datetime whose tzinfo equals datetime.timezone.utc.
bool is_utc_datetime(PyObject* obj);

// A leap second (nanoseconds of 1,000,000,000 or more) stays in its :59 second, with the UserWarning
// "ignored leap-second, `datetime` does not support leap-seconds" (reported as unraisable when warnings
// are errors).
py::Ref provider_datetime(record::UtcDateTime t);

}  // namespace ombrelix::bindings

namespace ombrelix::py {
template <>
struct FromPy<bindings::UtcDatetimeArg> {
    static bindings::UtcDatetimeArg convert(PyObject* obj);
};
}  // namespace ombrelix::py
