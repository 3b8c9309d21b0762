// Date-time texts: the writer's fraction digits and years, the lenient reader and its error texts.
#include <gtest/gtest.h>

#include "ombrelix/record/date_time.hpp"

using namespace ombrelix::record;

namespace {

// utc_from_civil's result is dereferenced unchecked, so only valid civil times are passed.
UtcDateTime at(std::int64_t y, unsigned mo, unsigned d, unsigned h, unsigned mi, unsigned s, std::uint32_t ns = 0) {
    return *utc_from_civil(CivilTime{y, mo, d, h, mi, s, ns});
}

// Parse errors get the "error: " prefix so they cannot match a formatted time.
std::string parse_text(std::string_view text) {
    auto r = parse_rfc3339(text);
    return r.ok() ? format_rfc3339(*r) : "error: " + r.error().text();
}

}  // namespace

TEST(DateTime, WrittenText) {
    // The writer uses 0, 3, 6 or 9 fraction digits, the fewest that hold the nanoseconds:
    // 500000000 gives .500, 1500000 gives .001500 and 1 gives .000000001. Years past 9999 take a
    // plus sign, and negative years a minus with four digits. Nanoseconds of 1e9 or more show as
    // second 60, so 1250000000 gives 60.250.
    const std::vector<std::pair<UtcDateTime, std::string>> cases = {
        {at(2023, 4, 1, 12, 0, 0), "2023-04-01T12:00:00Z"},
        {at(2023, 4, 1, 12, 0, 0, 500000000), "2023-04-01T12:00:00.500Z"},
        {at(2023, 5, 1, 12, 0, 0, 250000000), "2023-05-01T12:00:00.250Z"},
        {at(2023, 5, 1, 12, 0, 0, 1500000), "2023-05-01T12:00:00.001500Z"},
        {at(2021, 5, 5, 10, 0, 0, 1000), "2021-05-05T10:00:00.000001Z"},
        {at(2021, 5, 5, 10, 0, 0, 1), "2021-05-05T10:00:00.000000001Z"},
        {at(10000, 1, 1, 0, 0, 0), "+10000-01-01T00:00:00Z"},
        {at(-1, 1, 1, 0, 0, 0), "-0001-01-01T00:00:00Z"},
        {at(0, 1, 1, 0, 0, 0), "0000-01-01T00:00:00Z"},
        {UtcDateTime{-1, 0}, "1969-12-31T23:59:59Z"},
        {UtcDateTime{at(2016, 12, 31, 23, 59, 59).seconds, 1000000000}, "2016-12-31T23:59:60Z"},
        {UtcDateTime{at(2016, 12, 31, 23, 59, 59).seconds, 1250000000}, "2016-12-31T23:59:60.250Z"},
    };
    // Each pair is checked both ways: parsing the written text must give back the same value, leap
    // second included.
    for (const auto& [t, text] : cases) {
        EXPECT_EQ(format_rfc3339(t), text);
        EXPECT_EQ(*parse_rfc3339(text), t) << text;
    }
}

TEST(DateTime, LenientReading) {
    // Offsets are applied to reach UTC: 14:00 at +02:00 becomes 12:00Z, and the escaped bytes
    // before 05:00 read as a negative offset, turning 07:00 into 12:00Z. Lower-case t and z,
    // "utc", spaces, one-digit fields and an offset without a colon are accepted. Fraction digits
    // past nine are cut, so .1234567891 gives .123456789.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"2023-04-01T14:00:00+02:00", "2023-04-01T12:00:00Z"},
        {"2023-4-1 14:00:00 +0200", "2023-04-01T12:00:00Z"},
        {"2023-04-01t14:00:00+02 00", "2023-04-01T12:00:00Z"},
        {"2023-05-01 12:00:00+02:00", "2023-05-01T10:00:00Z"},
        {"2024-01-02T03:04:05.500+00:00", "2024-01-02T03:04:05.500Z"},
        {"2024-01-02T03:04:05+02:00", "2024-01-02T01:04:05Z"},
        {"2023-04-01T12:00:00utc", "2023-04-01T12:00:00Z"},
        {"2023-04-01T12:00:00z", "2023-04-01T12:00:00Z"},
        {"2023-04-01T07:00:00\xe2\x88\x92"
         "05:00",
         "2023-04-01T12:00:00Z"},
        {" 2023 - 04 - 01T 12 : 00 : 00.1234567891 Z ", "2023-04-01T12:00:00.123456789Z"},
        {"+10000-01-01T00:00:00Z", "+10000-01-01T00:00:00Z"},
        {"2023-04-01", "error: premature end of input"},
        {"2023-04-01T12:00:00", "error: premature end of input"},
        {"2023-04-01T12:00:00+02", "error: premature end of input"},
        {"2023-04-01T12:00:00Zx", "error: trailing input"},
        {"2023-04-01X12:00:00Z", "error: input contains invalid characters"},
        {"2023-04-01T12:00:00 .5Z", "error: input contains invalid characters"},
        {"2023-a-01T12:00:00Z", "error: input contains invalid characters"},
        {"2023-0a-01T12:00:00Z", "error: input is out of range"},
        {"2023-13-01T12:00:00Z", "error: input is out of range"},
        {"2023-02-30T12:00:00Z", "error: input is out of range"},
        {"2023-04-01T12:60:00Z", "error: input is out of range"},
        {"2023-04-01T12:00:61Z", "error: input is out of range"},
        {"2023-04-01T12:00:00+01:60", "error: input is out of range"},
        {"2023-04-01T12:00:00+24:00", "error: input is out of range"},
        {"", "error: premature end of input"},
    };
    // The text is streamed on failure because several cases share the same expected output.
    for (const auto& [text, want] : cases) EXPECT_EQ(parse_text(text), want) << text;
}
