#pragma once
// An exact signed span between two UTC date-times, to the nanosecond. Simulated time reaches far beyond the
// range of a 64-bit nanosecond count (the synthetic chain runs into the 29th century), so the span is kept
// as whole seconds and a nanosecond part in 0..999,999,999: minus 1.5 s is (-2 s, 500,000,000 ns).
#include <compare>
#include <cstdint>
#include <string>

#include "ombrelix/record/date_time.hpp"

namespace ombrelix::core {

struct SignedDuration {
    std::int64_t seconds = 0;
    std::uint32_t nanos = 0;  // 0 to 999,999,999

    // later - earlier, exactly.
    static SignedDuration between(const record::UtcDateTime& later, const record::UtcDateTime& earlier);
    static SignedDuration from_nanoseconds(__int128 nanoseconds);

    __int128 total_nanoseconds() const { return static_cast<__int128>(seconds) * 1'000'000'000 + nanos; }
    // Whole milliseconds, truncated toward zero (minus 1.5 ms is minus 1 ms).
    std::int64_t whole_milliseconds() const;
    // "TimeDelta { secs: -2, nanos: 500000000 }".
    std::string debug_text() const;

    friend auto operator<=>(const SignedDuration&, const SignedDuration&) = default;
};

}  // namespace ombrelix::core
