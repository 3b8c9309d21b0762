/*
 * Pins down the exact results and error texts of the three table-field parsers: integers of a
 * chosen width, doubles, and date-times in a "year-month-day hour:minute:second" layout. The
 * integer, float and date checks compare the error's detail string word for word, so any change to
 * a message's wording breaks these tests. The reason helper folds success and failure into one
 * string, so each case is a plain equality check.
 */
#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include "ombrelix/data/tables/table_fields.hpp"

namespace ombrelix::data {
namespace {

// The four integer failure texts, matched word for word against the detail of the returned error.
constexpr std::string_view kEmpty = "cannot parse integer from empty string";
constexpr std::string_view kDigit = "invalid digit found in string";
constexpr std::string_view kLarge = "number too large to fit in target type";
constexpr std::string_view kSmall = "number too small to fit in target type";

// Folds a parse into one comparable string: "ok" on success, otherwise the error's detail. A case
// that wrongly succeeds then shows up as "ok" instead of stopping at error().
template <class T>
std::string reason(std::string_view text) {
    auto r = parse_table_integer<T>(text);
    return r.ok() ? "ok" : r.error().detail;
}

// Accepts a leading "+", leading zeros, and both ends of each width's range. A "-" is read only
// for signed types, as the next test shows.
TEST(TableInteger, ReadsTheStandardDecimalGrammar) {
    EXPECT_EQ(parse_table_integer<std::uint8_t>("255").value(), 255);
    EXPECT_EQ(parse_table_integer<std::uint8_t>("+6").value(), 6);
    EXPECT_EQ(parse_table_integer<std::uint8_t>("007").value(), 7);
    EXPECT_EQ(parse_table_integer<std::int64_t>("-10").value(), -10);
    EXPECT_EQ(parse_table_integer<std::int64_t>("-9223372036854775808").value(), INT64_MIN);
    EXPECT_EQ(parse_table_integer<std::uint64_t>("18446744073709551615").value(), UINT64_MAX);
    EXPECT_EQ(parse_table_integer<std::uint32_t>("4294967295").value(), UINT32_MAX);
}

TEST(TableInteger, GivesTheReasonOfTheFirstFault) {
    EXPECT_EQ(reason<std::uint8_t>(""), kEmpty);
    EXPECT_EQ(reason<std::uint8_t>("256"), kLarge);
    // For an unsigned type the minus sign counts as a bad digit, not as a number that is too
    // small.
    EXPECT_EQ(reason<std::uint8_t>("-1"), kDigit);
    // A lone sign with no digits is a bad digit; the empty-string reason is kept for zero-length
    // input only.
    EXPECT_EQ(reason<std::uint8_t>("+"), kDigit);
    EXPECT_EQ(reason<std::int64_t>("-"), kDigit);
    // The parser trims no whitespace and accepts no digit separators or radix prefixes.
    EXPECT_EQ(reason<std::uint8_t>(" 1"), kDigit);
    EXPECT_EQ(reason<std::uint8_t>("1_0"), kDigit);
    EXPECT_EQ(reason<std::uint8_t>("0x1"), kDigit);
    // Digits are taken left to right: for uint8, 9, then 99, then 999 passes 255 before "a" is
    // reached.
    EXPECT_EQ(reason<std::uint8_t>("999a"), kLarge);  // the overflow comes before the bad digit
    EXPECT_EQ(reason<std::uint32_t>("4294967296"), kLarge);
    // One past each end of int64's range: the positive side reports "too large", the negative side
    // "too small".
    EXPECT_EQ(reason<std::int64_t>("9223372036854775808"), kLarge);
    EXPECT_EQ(reason<std::int64_t>("-9223372036854775809"), kSmall);
}

// A dot needs digits on only one side, and an exponent needs digits. Exponents out of range
// saturate to infinity or underflow to zero instead of failing.
TEST(TableFloat, ReadsDecimalsInfinitiesAndNan) {
    EXPECT_EQ(parse_table_float("1500000.5").value(), 1500000.5);
    EXPECT_EQ(parse_table_float("-.5").value(), -0.5);
    EXPECT_EQ(parse_table_float("5.").value(), 5.0);
    EXPECT_EQ(parse_table_float("1e3").value(), 1000.0);
    EXPECT_EQ(parse_table_float("+1E-2").value(), 0.01);
    EXPECT_EQ(parse_table_float("1e400").value(), INFINITY);
    EXPECT_EQ(parse_table_float("1e-400").value(), 0.0);
    // Infinity is read with any letter case and an optional sign, as "inf" or as the full word; a
    // partial word such as "infin" fails.
    EXPECT_EQ(parse_table_float("-Infinity").value(), -INFINITY);
    EXPECT_EQ(parse_table_float("inf").value(), INFINITY);
    EXPECT_TRUE(std::isnan(parse_table_float("NaN").value()));
    EXPECT_EQ(parse_table_float("").error().detail, "cannot parse float from empty string");
    // Every bad literal gets the same generic text, and the input is streamed into the failure
    // message so it is named.
    for (std::string_view bad : {".", "e5", "1e", "1e+", "1.2.3", " 1", "0x10", "nan(1)", "+", "1,5", "infin"})
        EXPECT_EQ(parse_table_float(bad).error().detail, "invalid float literal") << bad;
}

// seconds counts from 1970-01-01 00:00:00 UTC, so the second before that is -1. Fields need no
// zero padding: "2024-2-29 1:2:3" is read.
TEST(TableDate, ReadsTheTableLayoutToTheSecond) {
    EXPECT_EQ(parse_table_date("2021-05-05 21:42:11").value().seconds, 1620250931);
    EXPECT_EQ(parse_table_date("1970-01-01 00:00:00").value().seconds, 0);
    EXPECT_EQ(parse_table_date("1969-12-31 23:59:59").value().seconds, -1);
    EXPECT_EQ(parse_table_date("2024-2-29 1:2:3").value().seconds, 1709168523);
    // A leap second ":60" keeps the seconds count of 23:59:59 and sets nanos to one whole second,
    // 1,000,000,000.
    const record::UtcDateTime leap = parse_table_date("2016-12-31 23:59:60").value();
    EXPECT_EQ(leap.seconds, 1483228799);
    EXPECT_EQ(leap.nanos, 1'000'000'000u);
}

TEST(TableDate, GivesTheParserReasons) {
    struct Case {
        std::string_view text;
        std::string_view reason;
    };
    // Range checks cover month, day within the month (2023 has no February 29), hour, minute and a
    // second above 60. Short input is "premature end", a wrong separator is "invalid characters",
    // and anything after the seconds is "trailing input", even a carriage return or "Z".
    const Case cases[] = {
        {"2023-13-01 00:00:00", "input is out of range"},
        {"2023-02-29 00:00:00", "input is out of range"},
        {"2023-01-01 24:00:00", "input is out of range"},
        {"2023-01-01 00:60:00", "input is out of range"},
        {"2023-01-01 00:00:61", "input is out of range"},
        {"2023-01-01", "premature end of input"},
        {"2023-01-01 00:00", "premature end of input"},
        {"", "premature end of input"},
        {"2023/01/01 00:00:00", "input contains invalid characters"},
        {"2023-01-01T00:00:00", "input contains invalid characters"},
        {"2023-01-01 00:00:00\r", "trailing input"},
        {"2023-01-01 00:00:00Z", "trailing input"},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_table_date(c.text).error().detail, c.reason) << c.text;
}

}  // namespace
}  // namespace ombrelix::data
