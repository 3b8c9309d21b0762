#pragma once
// Instants and spans of the time-series code: UTC instants with nanosecond resolution and exact signed
// durations. Whole-unit views truncate toward zero, so minus one and a half seconds is minus one whole second.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace ombrelix::stats {

using Duration = std::chrono::nanoseconds;
using Timestamp = std::chrono::sys_time<Duration>;

inline constexpr std::int64_t whole_seconds(Duration d) {
    return std::chrono::duration_cast<std::chrono::seconds>(d).count();
}

inline constexpr std::int64_t whole_milliseconds(Duration d) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

inline constexpr bool is_strictly_positive(Duration d) { return d > Duration::zero(); }

// The debug form used in messages: "None", or "Some(TimeDelta { secs: S, nanos: N })" where the nanosecond
// part is kept in 0..999,999,999 (a negative duration borrows from the seconds).
std::string optional_duration_text(std::optional<Duration> d);

}  // namespace ombrelix::stats
