/*
 * Converts between block-clock time and fractional years of 365 days counted from the first block,
 * and turns window-bound references into absolute instants. Delayed and exact references go
 * through years_to_timestamp, which adds whole milliseconds to the first block's time in 128-bit
 * nanoseconds and fails only when the calendar refuses the result. series_instant narrows such an
 * instant to the 64-bit nanosecond count a time series holds.
 */
#include "ombrelix/expr/block_time.hpp"

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "ombrelix/base/overloaded.hpp"
#include "ombrelix/core/signed_duration.hpp"

namespace ombrelix::expr {
namespace {

// Kept 128-bit so that seconds times this constant cannot overflow.
constexpr __int128 kNanosPerSecond = 1'000'000'000;

// A double count of milliseconds as a 64-bit integer: truncated toward zero, NaN as 0, saturated.
std::int64_t saturating_milliseconds(double milliseconds) {
    if (std::isnan(milliseconds)) return 0;
    // This literal rounds to 2^63 as a double, so every value that passes both checks converts
    // without overflow.
    if (milliseconds >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
    if (milliseconds <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(milliseconds);
}

// Example: 2 weeks gives 14/365 ≈ 0.0384 years; an unlisted unit value falls through to 0.
double delay_years(const TimeDelay& delay) {
    const auto count = static_cast<double>(delay.count);
    switch (delay.unit) {
        case TimeDelay::Unit::Weeks: return count * 7.0 / 365.0;
        case TimeDelay::Unit::Days: return count / 365.0;
        case TimeDelay::Unit::Hours: return count / 365.0 / 24.0;
        case TimeDelay::Unit::Minutes: return count / 365.0 / 24.0 / 60.0;
    }
    return 0.0;
}

}  // namespace

double elapsed_years(const core::BlockClock& clock) {
    // Example: 730 days elapsed is 63,072,000,000 ms, which gives exactly 2.0 years.
    return static_cast<double>(clock.elapsed_time().whole_milliseconds()) / static_cast<double>(kYearMilliseconds);
}

Result<record::UtcDateTime, ExprError> years_to_timestamp(double years, const core::BlockClock& clock) {
    const std::int64_t milliseconds = saturating_milliseconds(years * static_cast<double>(kYearMilliseconds));
    const record::UtcDateTime start = clock.start_time();
    // Milliseconds times 10^6 stay below about 9.3e24, far inside __int128.
    const __int128 total = epoch_nanoseconds(start) + static_cast<__int128>(milliseconds) * 1'000'000;
    const core::SignedDuration since_epoch = core::SignedDuration::from_nanoseconds(total);
    const record::UtcDateTime time{since_epoch.seconds, since_epoch.nanos};
    // Both parts are far inside 64-bit seconds (a calendar year count and 2^63 ms), so only the calendar
    // can refuse the sum.
    if (!record::within_calendar(time)) {
        return err(ExprError::time_out_of_range("Time reference outside the representable date range"));
    }
    return time;
}

Result<record::UtcDateTime, ExprError> reference_time(const TimeReference& reference, const core::BlockClock& clock) {
    return std::visit(
        Overloaded{
            [&](const TimeReference::LastUpdate&) -> Result<record::UtcDateTime, ExprError> {
                // LastUpdate and CurrentTime both stand for the current block's time.
                return clock.current_time();
            },
            [&](const TimeReference::CurrentTime&) -> Result<record::UtcDateTime, ExprError> {
                return clock.current_time();
            },
            [&](const TimeReference::DelayedCurrentTime& v) {
                // With one year elapsed and a 1-day delay this gives 364/365 years past the first
                // block.
                return years_to_timestamp(elapsed_years(clock) - delay_years(v.delay), clock);
            },
            [&](const TimeReference::ExactTime& v) { return years_to_timestamp(v.years.to_f64(), clock); },
        },
        reference.variant());
}

__int128 epoch_nanoseconds(const record::UtcDateTime& time) {
    return static_cast<__int128>(time.seconds) * kNanosPerSecond + time.nanos;
}

Result<stats::Timestamp, ExprError> series_instant(const record::UtcDateTime& time, std::uint64_t block) {
    const __int128 nanoseconds = epoch_nanoseconds(time);
    // The count must fit int64 because stats::Duration is built from it.
    if (nanoseconds < std::numeric_limits<std::int64_t>::min() ||
        nanoseconds > std::numeric_limits<std::int64_t>::max()) {
        return err(ExprError::time_out_of_range(fmt::format("Time {} of block {} is outside the range of time series",
                                                            record::format_rfc3339(time), block)));
    }
    return stats::Timestamp(stats::Duration(static_cast<std::int64_t>(nanoseconds)));
}

}  // namespace ombrelix::expr
