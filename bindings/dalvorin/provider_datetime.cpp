/*
 * Turns a UTC time from the data provider into a Python datetime, folding a leap second back into
 * its :59 second with a warning.
 */
#include "bindings/dalvorin/provider_datetime.hpp"

#include "bindings/py/warn.hpp"

namespace ombrelix::bindings {

py::Ref provider_datetime(record::UtcDateTime t) {
    constexpr std::uint32_t kSecond = 1'000'000'000;
    if (t.nanos >= kSecond) {
        t.nanos -= kSecond;
        if (!py::warn(PyExc_UserWarning, "ignored leap-second, `datetime` does not support leap-seconds")) {
            py::throw_error_set();
        }
    }
    return py::datetime_from_utc(t);
}

}  // namespace ombrelix::bindings
