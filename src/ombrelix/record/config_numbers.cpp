/*
 * Reads configuration numbers leniently and writes them plainly. A UInt64Config accepts an integer
 * token that fits 64 unsigned bits, a float that is a whole number in that range, or a text run
 * through parse_uint64_config_text, and is written as u64. A UnixSeconds timestamp accepts only
 * integer tokens, checks that their calendar year lies within kMinYear..kMaxYear, and is written
 * back as its seconds alone, dropping nanoseconds; TimestampConfig delegates to it.
 */
#include "ombrelix/record/config_numbers.hpp"

#include <cmath>
#include <limits>
#include <string>

#include <fmt/format.h>

#include "ombrelix/base/ascii.hpp"

namespace ombrelix::record {
namespace {

constexpr std::string_view kDecimalExpected = "a Decimal type representing a fixed-point number";

// Empty or non-digit text gives nullopt, so "e5" or "5e" fail; the overflow test runs before the
// multiply, so "18446744073709551616" is refused at its last digit.
std::optional<std::uint64_t> digits_value(std::string_view s) {
    if (s.empty()) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : s) {
        if (!ascii::is_digit(c)) return std::nullopt;
        const auto d = static_cast<std::uint64_t>(c - '0');
        if (v > (std::numeric_limits<std::uint64_t>::max() - d) / 10) return std::nullopt;
        v = v * 10 + d;
    }
    return v;
}

// The float as a count when it is a whole number from 0 to 2^64 - 1 (-0.0 is 0). A float of 2^64 or more is
// refused rather than clamped to 2^64 - 1, whose nearest double it is.
std::optional<std::uint64_t> whole_u64(double x) {
    // The negated range test also refuses NaN, which compares false; 2^64 is exact as a double.
    // The round trip rejects fractions: 1.5 becomes 1, and 1.0 != 1.5.
    if (!(x >= 0 && x < 18446744073709551616.0)) return std::nullopt;
    const auto v = static_cast<std::uint64_t>(x);
    if (static_cast<double>(v) != x) return std::nullopt;
    return v;
}

}  // namespace

// Underscores are dropped anywhere, even leading or trailing; everything after the first e must be
// digits, so a sign or a second e fails.
std::optional<std::uint64_t> parse_uint64_config_text(std::string_view text) {
    std::string s;
    for (char c : text)
        if (c != '_') s += c;
    const std::size_t e = s.find_first_of("eE");
    const auto mantissa = digits_value(std::string_view(s).substr(0, e));
    if (!mantissa) return std::nullopt;
    if (e == std::string::npos) return mantissa;
    const auto exponent = digits_value(std::string_view(s).substr(e + 1));
    // 10^19 is the largest power of ten in 64 bits. Example: "15e6" gives 15 * 10^6 = 15000000,
    // while "2e19" fails the next test since 2 * 10^19 exceeds 2^64 - 1.
    if (!exponent || *exponent > std::numeric_limits<std::uint32_t>::max() || *exponent > 19) return std::nullopt;
    std::uint64_t scale = 1;
    for (std::uint64_t k = 0; k < *exponent; ++k) scale *= 10;
    if (*mantissa != 0 && scale > std::numeric_limits<std::uint64_t>::max() / *mantissa) return std::nullopt;
    return *mantissa * scale;
}

// Negative or too-large integers and non-whole floats have the right type but a wrong value; texts
// must be flagged UTF-8 and parse fully. Other kinds are type errors.
Status record_read(Reader& r, UInt64Config& out) {
    const Token t = OMBRELIX_TRY(r.next(Hint::Any));
    switch (t.kind) {
        case Kind::U64: out.value = t.u; return {};
        case Kind::I64:
            if (t.i < 0) return err(r.invalid_value(t, kDecimalExpected));
            out.value = static_cast<std::uint64_t>(t.i);
            return {};
        case Kind::U128:
            if (t.wide_u > std::numeric_limits<std::uint64_t>::max()) return err(r.invalid_value(t, kDecimalExpected));
            out.value = static_cast<std::uint64_t>(t.wide_u);
            return {};
        case Kind::I128:
            if (t.wide_i < 0 || t.wide_i > std::numeric_limits<std::uint64_t>::max())
                return err(r.invalid_value(t, kDecimalExpected));
            out.value = static_cast<std::uint64_t>(t.wide_i);
            return {};
        case Kind::F64: {
            const auto v = whole_u64(t.f);
            if (!v) return err(r.invalid_value(t, kDecimalExpected));
            out.value = *v;
            return {};
        }
        case Kind::Str: {
            if (!t.utf8) return err(r.invalid_type(t, kDecimalExpected));
            const auto v = parse_uint64_config_text(t.text);
            if (!v) return err(r.invalid_value(t, kDecimalExpected));
            out.value = *v;
            return {};
        }
        default: return err(r.invalid_type(t, kDecimalExpected));
    }
}

void record_write(Writer& w, const UInt64Config& v) { w.u64(v.value); }

// A U64 above the signed maximum is refused before conversion; the year check then catches counts
// that civil_from_utc places outside the supported calendar.
Status UnixSeconds::read(Reader& r, UtcDateTime& out) {
    const Token t = OMBRELIX_TRY(r.next(Hint::Int));
    std::int64_t seconds = 0;
    switch (t.kind) {
        case Kind::U64:
            if (t.u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                return err(r.error(fmt::format("value is not a legal timestamp: {}", t.u)));
            seconds = static_cast<std::int64_t>(t.u);
            break;
        case Kind::I64: seconds = t.i; break;
        default: return err(r.invalid_type(t, "a unix timestamp in seconds"));
    }
    const UtcDateTime instant{seconds, 0};
    const CivilTime c = civil_from_utc(instant);
    if (c.year < kMinYear || c.year > kMaxYear)
        return err(r.error(fmt::format("value is not a legal timestamp: {}", seconds)));
    out = instant;
    return {};
}

void UnixSeconds::write(Writer& w, const UtcDateTime& v) { w.i64(v.seconds); }

Status record_read(Reader& r, TimestampConfig& out) { return UnixSeconds::read(r, out.instant); }
void record_write(Writer& w, const TimestampConfig& v) { UnixSeconds::write(w, v.instant); }

}  // namespace ombrelix::record
