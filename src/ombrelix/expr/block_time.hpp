#pragma once
// Time as conditions read it from the clock: years elapsed since the run's first block (a year is 365
// days), the instants that window bounds stand for, and block times as time-series instants.
#include <cstdint>

#include "ombrelix/base/result.hpp"
#include "ombrelix/core/block_clock.hpp"
#include "ombrelix/expr/expr_error.hpp"
#include "ombrelix/expr/time_reference.hpp"
#include "ombrelix/record/date_time.hpp"
#include "ombrelix/stats/timestamp.hpp"

namespace ombrelix::expr {

inline constexpr std::int64_t kYearMilliseconds = 31'536'000'000;

// Whole milliseconds from the first block's time to the current block's, divided by a year.
double elapsed_years(const core::BlockClock& clock);

// The first block's time plus `years` (NaN counts as 0; the millisecond count truncates toward zero and
// saturates). A time outside the years -262143 to 262142 fails with "Time reference outside the
// representable date range".
Result<record::UtcDateTime, ExprError> years_to_timestamp(double years, const core::BlockClock& clock);

// The instant a window bound stands for at the clock's current block.
Result<record::UtcDateTime, ExprError> reference_time(const TimeReference& reference, const core::BlockClock& clock);

// Nanoseconds since 1970, exactly (any date-time fits).
__int128 epoch_nanoseconds(const record::UtcDateTime& time);

// The instant of block `block`'s time in a time series, which holds instants of the years 1677 to 2262
// only; a time outside them fails.
Result<stats::Timestamp, ExprError> series_instant(const record::UtcDateTime& time, std::uint64_t block);

}  // namespace ombrelix::expr
