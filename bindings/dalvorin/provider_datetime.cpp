#include "bindings/dalvorin/provider_datetime.hpp"

namespace ombrelix::bindings {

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
