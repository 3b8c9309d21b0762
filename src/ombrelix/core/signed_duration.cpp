/*
 * Computes exact spans in 128-bit nanoseconds and splits them back into whole seconds and a
 * non-negative nanosecond part.
 */
#include "ombrelix/core/signed_duration.hpp"

#include <fmt/format.h>

namespace ombrelix::core {
namespace {

constexpr __int128 kNanosPerSecond = 1'000'000'000;

}  // namespace

SignedDuration SignedDuration::between(const record::UtcDateTime& later, const record::UtcDateTime& earlier) {
    // Both fields are widened before subtracting so neither difference can overflow; the
    // nanosecond difference may be negative and is normalized by from_nanoseconds.
    const __int128 seconds = static_cast<__int128>(later.seconds) - earlier.seconds;
    const __int128 nanos = static_cast<__int128>(later.nanos) - earlier.nanos;
    return from_nanoseconds(seconds * kNanosPerSecond + nanos);
}

SignedDuration SignedDuration::from_nanoseconds(__int128 nanoseconds) {
    __int128 seconds = nanoseconds / kNanosPerSecond;
    __int128 nanos = nanoseconds % kNanosPerSecond;
    // Division truncates toward zero, so -1,500,000,000 gives -1 s and -500,000,000, which becomes
    // (-2 s, 500,000,000 ns).
    if (nanos < 0) {  // keep the nanosecond part non-negative: borrow a second
        nanos += kNanosPerSecond;
        seconds -= 1;
    }
    return SignedDuration{static_cast<std::int64_t>(seconds), static_cast<std::uint32_t>(nanos)};
}

std::int64_t SignedDuration::whole_milliseconds() const {
    return static_cast<std::int64_t>(total_nanoseconds() / 1'000'000);
}

std::string SignedDuration::debug_text() const {
    return fmt::format("TimeDelta {{ secs: {}, nanos: {} }}", seconds, nanos);
}

}  // namespace ombrelix::core
