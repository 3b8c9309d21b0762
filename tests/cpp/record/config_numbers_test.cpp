// The forgiving counts and the unix-seconds timestamps of configuration texts.
#include <gtest/gtest.h>

#include "ombrelix/record/config_numbers.hpp"
#include "ombrelix/record/record.hpp"
#include "ombrelix/record/yaml.hpp"

using namespace ombrelix::record;

namespace {

// JSON text is parsed to a Value, and UInt64Config is then read from that Value. The JSON result
// is dereferenced unchecked, so every case must be valid JSON. Errors from a Value carry no
// position.
std::string count(std::string_view json) {
    auto r = from_value<UInt64Config>(*from_json<Value>(json));
    return r.ok() ? std::to_string(r->value) : r.error().text();
}

}  // namespace

TEST(ConfigNumbers, UInt64Config) {
    const std::string expected = ", expected a Decimal type representing a fixed-point number";
    // Strings allow underscores and an exponent on a whole mantissa: "15e6" gives 15000000. "1E19"
    // fits below 2^64 - 1 (about 1.8e19), while "2e19", a fraction, a sign, hex or an empty
    // exponent are refused. JSON numbers must be whole and in range: 16.1e6 is 16100000, -0.0 is
    // 0, and 100.5 fails.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"("1_000_000")", "1000000"},
        {R"("15e6")", "15000000"},
        {R"("1E19")", "10000000000000000000"},
        {R"("18446744073709551615")", "18446744073709551615"},
        {"18446744073709551615", "18446744073709551615"},
        {"16.1e6", "16100000"},
        {"0", "0"},
        {R"("2e19")", "invalid value: string \"2e19\"" + expected},
        {R"("1e20")", "invalid value: string \"1e20\"" + expected},
        {R"("1.5e3")", "invalid value: string \"1.5e3\"" + expected},
        {R"("-5")", "invalid value: string \"-5\"" + expected},
        {R"("+5")", "invalid value: string \"+5\"" + expected},
        {R"("0x10")", "invalid value: string \"0x10\"" + expected},
        {R"("e5")", "invalid value: string \"e5\"" + expected},
        {R"("1e")", "invalid value: string \"1e\"" + expected},
        {R"("")", "invalid value: string \"\"" + expected},
        {R"("18446744073709551616")", "invalid value: string \"18446744073709551616\"" + expected},
        {"100.5", "invalid value: floating point `100.5`" + expected},
        {"-0.0", "0"},
        {"1.8446744073709552e19", "invalid value: floating point `1.8446744073709552e19`" + expected},
        {"18446744073709551616.0", "invalid value: floating point `1.8446744073709552e19`" + expected},
        {"1e300", "invalid value: floating point `1e300`" + expected},
        {"-1", "invalid value: integer `-1`" + expected},
        {"true", "invalid type: boolean `true`" + expected},
        {"null", "invalid type: null" + expected},
    };
    for (const auto& [json, want] : cases) EXPECT_EQ(count(json), want) << json;
    // The value is written back as a plain JSON number, not as text.
    EXPECT_EQ(to_json(UInt64Config{1000}).value(), "1000");
    EXPECT_EQ(UInt64Config{5}.debug_text(), "UInt64Config(5)");
    // debug_text prints the full u64 maximum, not a rounded float.
    EXPECT_EQ(UInt64Config{18446744073709551615u}.debug_text(), "UInt64Config(18446744073709551615)");
    // YAML plain scalars: 15e6 is a float, 1_000_000 a text.
    EXPECT_EQ(from_value<UInt64Config>(load_yaml("1_000_000")->root)->value, 1000000u);
    EXPECT_EQ(from_value<UInt64Config>(load_yaml("15e6")->root)->value, 15000000u);
}

TEST(ConfigNumbers, UnixSecondsTimestamps) {
    // The integer is seconds from the epoch, so -1 falls one second before 1970-01-01.
    EXPECT_EQ(format_rfc3339(from_json<TimestampConfig>("0")->instant), "1970-01-01T00:00:00Z");
    EXPECT_EQ(format_rfc3339(from_json<TimestampConfig>("-1")->instant), "1969-12-31T23:59:59Z");
    // A timestamp is written back as the same integer of seconds.
    EXPECT_EQ(to_json(*from_json<TimestampConfig>("-1")).value(), "-1");
    // Floats and strings are type errors. text() adds the position of the JSON text, while
    // .message (below) carries only the words.
    EXPECT_EQ(from_json<TimestampConfig>("0.5").error().text(),
              "invalid type: floating point `0.5`, expected a unix timestamp in seconds at line 1 column 3");
    EXPECT_EQ(from_json<TimestampConfig>(R"("1700000000")").error().message,
              "invalid type: string \"1700000000\", expected a unix timestamp in seconds");
    // Integers that fit u64 or i64 but lie outside the timestamp range are value errors that name
    // the number. i64 max 9223372036854775807 is refused as well.
    EXPECT_EQ(from_json<TimestampConfig>("18446744073709551615").error().message,
              "value is not a legal timestamp: 18446744073709551615");
    EXPECT_EQ(from_json<TimestampConfig>("9223372036854775807").error().message,
              "value is not a legal timestamp: 9223372036854775807");
}
