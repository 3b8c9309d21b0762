#pragma once
// UTC date-times with nanoseconds and their RFC 3339 texts: written as 2023-04-01T12:00:00Z with 0, 3, 6 or
// 9 fraction digits (years outside 0 to 9999 with a sign, +10000), read leniently (one or two digit fields,
// "T", "t" or a space between date and time, blanks between fields, offsets Z, UTC, +02:00, +0200, +02 00,
// converted to UTC).
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ombrelix/base/result.hpp"
#include "ombrelix/record/reader.hpp"
#include "ombrelix/record/writer.hpp"

namespace ombrelix::record {

struct UtcDateTime {
    std::int64_t seconds = 0;  // since 1970-01-01T00:00:00Z
    std::uint32_t nanos = 0;   // 0 to 999999999; a leap second holds 1000000000 or more

    friend auto operator<=>(const UtcDateTime&, const UtcDateTime&) = default;
};

struct CivilTime {
    std::int64_t year = 1970;
    unsigned month = 1;  // 1 to 12
    unsigned day = 1;    // 1 to 31
    unsigned hour = 0;
    unsigned minute = 0;
    unsigned second = 0;  // 0 to 59
    std::uint32_t nanos = 0;
};

// The calendar range of date-times: the years -262143 to 262142.
inline constexpr std::int64_t kMinYear = -262143;
inline constexpr std::int64_t kMaxYear = 262142;

// Whether `t` lies within the calendar range.
bool within_calendar(const UtcDateTime& t);

// Null when the date does not exist or lies outside the calendar range.
std::optional<UtcDateTime> utc_from_civil(const CivilTime& t);
CivilTime civil_from_utc(const UtcDateTime& t);

// The system clock's time, to the nanosecond.
UtcDateTime utc_now();

std::string format_rfc3339(const UtcDateTime& t);
// The plain text of messages and call texts: "2024-01-02 03:04:05.250 UTC" (a fraction of 3, 6 or 9 digits
// only when there is one).
std::string format_utc_text(const UtcDateTime& t);
// The parser's messages: "premature end of input", "input contains invalid characters", "trailing input",
// "input is out of range" (without position).
Result<UtcDateTime, ReadError> parse_rfc3339(std::string_view text);

// The record form: the RFC 3339 text ("an RFC 3339 formatted date and time string").
Status record_read(Reader& r, UtcDateTime& out);
void record_write(Writer& w, const UtcDateTime& v);

}  // namespace ombrelix::record
