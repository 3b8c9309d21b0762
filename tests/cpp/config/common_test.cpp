// The common parameters: two interval shapes told apart by their keys, the run's parameters beside them, and
// one message for every problem inside.
#include "config_reading.hpp"
#include "ombrelix/config/common_config.hpp"
#include "ombrelix/core/debug_formatter.hpp"

using namespace configtest;
using namespace ombrelix::config;

namespace {

// Every failure of an untagged CommonConfig read surfaces as this one text: the reader tries each
// interval shape and drops the shapes' own messages, which ShapesReadAlone shows by reading one
// shape directly.
constexpr std::string_view kUntagged = "data did not match any variant of untagged enum CommonConfig";

// Wraps rest into the smallest timestamp-shaped object; rest lands just before the closing brace,
// so it must open with a comma, as in timestamps(R"(, "gas_fee": "nan")"). An empty rest gives the
// interval 0 to 86400 with numeraire USDC.
std::string timestamps(const std::string& rest) {
    return R"({"timestamp_start": 0, "timestamp_end": 86400, "numeraire": "USDC")" + rest + "}";
}

}  // namespace

TEST(CommonConfig, TimestampIntervalWithDefaults) {
    // Each case is read once from JSON and once from the same text taken as YAML.
    for (Source s : kSources) {
        auto c = read_as<CommonConfig>(s, timestamps(""));
        ASSERT_TRUE(c.ok()) << c.error().text();
        const auto& t = std::get<TimestampInterval>(*c);
        EXPECT_EQ(t.start.instant.seconds, 0);
        EXPECT_EQ(t.end.instant.seconds, 86400);
        const CommonConfigParams& p = c->params();
        EXPECT_EQ(p.numeraire.text(), "USDC");
        // These three are optionals, so each operand tests presence, not value: the line passes
        // only when none of them was set.
        EXPECT_FALSE(p.block_step_metrics || p.collect_all_observables || p.gas_fee_ccy);
        EXPECT_FALSE(p.use_arbitrageur || p.plot_output || p.save_metrics);
        EXPECT_EQ(p.arbitrage_block_frequency.value, 0u);
        EXPECT_TRUE(p.mandatory_tokens.empty());
        EXPECT_EQ(p.gas_fee.value.to_string(), "0");
        // The debug form renders the seconds as UTC instants: 0 is 1970-01-01T00:00:00Z and 86400,
        // one day later, is 1970-01-02T00:00:00Z; unset optionals print as None.
        EXPECT_EQ(ombrelix::core::debug_string(*c),
                  "Timestamp { timestamp_start: TimestampConfig(1970-01-01T00:00:00Z), timestamp_end: "
                  "TimestampConfig(1970-01-02T00:00:00Z), common: CommonConfigParams { numeraire: "
                  "TokenSymbol(SharedStr(\"USDC\")), block_step_metrics: None, collect_all_observables: None, "
                  "use_arbitrageur: false, arbitrage_block_frequency: UInt64Config(0), mandatory_tokens: [], "
                  "plot_output: false, save_metrics: false, gas_fee_ccy: None, gas_fee: AmountConfig(Normal(0)) } }");
    }
}

TEST(CommonConfig, BlockNumberIntervalAndParameters) {
    for (Source s : kSources) {
        // Block numbers take several spellings: the string "16_000_000" drops its underscores, the
        // number 16.1e6 is the integer 16100000, and the string "16e6" gives 16000000; a gas fee
        // of "NaN" is accepted too.
        auto c = read_as<CommonConfig>(
            s, R"({"numeraire": "USDC", "block_number_start": "16_000_000", "block_number_end": 16.1e6,
                   "block_step_metrics": "16e6", "collect_all_observables": false, "use_arbitrageur": true,
                   "arbitrage_block_frequency": 5, "mandatory_tokens": ["WETH", "USDC"], "plot_output": true,
                   "save_metrics": true, "gas_fee_ccy": "ETH", "gas_fee": "NaN"})");
        ASSERT_TRUE(c.ok()) << c.error().text();
        const auto& b = std::get<BlockNumberInterval>(*c);
        EXPECT_EQ(b.start.value, 16000000u);
        EXPECT_EQ(b.end.value, 16100000u);
        const CommonConfigParams& p = b.common;
        EXPECT_EQ(p.block_step_metrics->value, 16000000u);
        // Comparing the optional with false passes only if it holds false, so an explicit false is
        // kept apart from absence.
        EXPECT_EQ(p.collect_all_observables, false);
        EXPECT_TRUE(p.use_arbitrageur && p.plot_output && p.save_metrics);
        EXPECT_EQ(p.mandatory_tokens.at(1).text(), "USDC");
        EXPECT_EQ(p.gas_fee_ccy->text(), "ETH");
        // A NaN fee prints as AmountConfig(NaN), where a number prints as AmountConfig(Normal(0)).
        EXPECT_EQ(ombrelix::core::debug_string(p.gas_fee), "AmountConfig(NaN)");
        EXPECT_EQ(ombrelix::core::debug_string(b.start), "UInt64Config(16000000)");
    }
}

TEST(CommonConfig, ParameterValues) {
    for (Source s : kSources) {
        // Reads the timestamp shape with rest appended and returns its common parameters; each
        // text given here must read.
        const auto params = [&](const std::string& rest) {
            return read_as<CommonConfig>(s, timestamps(rest))->params();
        };
        // Underscores are dropped inside amount strings too: "1_000.5" reads as 1000.5, and
        // lowercase nan is accepted below.
        EXPECT_EQ(params(R"(, "gas_fee": "1_000.5")").gas_fee.value.to_string(), "1000.5");
        EXPECT_EQ(params(R"(, "gas_fee": "nan")").gas_fee.value.is_nan(), true);
        // An explicit null on an optional key reads as absent, unlike null on the non-optional
        // use_arbitrageur, which fails.
        EXPECT_FALSE(params(R"(, "collect_all_observables": null, "gas_fee_ccy": null, "block_step_metrics": null)")
                         .collect_all_observables);
        // A negative timestamp and a one-letter numeraire are both accepted.
        EXPECT_EQ(read_as<CommonConfig>(s, R"({"timestamp_start": -1, "timestamp_end": 0, "numeraire": "A"})")
                      ->params()
                      .numeraire.text(),
                  "A");
    }
}

TEST(CommonConfig, EveryProblemIsTheOneMessage) {
    // Each text breaks one rule: both shapes at once, a mixed or incomplete interval, a wrong
    // top-level type, no numeraire, a duplicate key, a date or fraction as timestamp, a
    // fractional, negative, string-exponent or boolean block number, a slash in a token symbol, a
    // wrongly typed or null boolean, a string for a list, null for gas_fee or the frequency, a
    // misspelt key.
    const std::vector<std::string> texts = {
        R"({"timestamp_start": 0, "timestamp_end": 1, "block_number_start": 0, "block_number_end": 1, "numeraire": "A"})",
        R"({"timestamp_start": 0, "block_number_end": 1, "numeraire": "A"})",
        "{}",
        "[0, 1, {}]",
        R"({"timestamp_start": 0, "timestamp_end": 1})",
        R"({"timestamp_start": 0, "timestamp_start": 0, "timestamp_end": 1, "numeraire": "A"})",
        timestamps(R"(, "numeraire": "B")"),
        R"({"timestamp_start": "2023-01-01", "timestamp_end": 1, "numeraire": "A"})",
        R"({"timestamp_start": 0.5, "timestamp_end": 1, "numeraire": "A"})",
        R"({"block_number_start": 100.5, "block_number_end": 1, "numeraire": "A"})",
        R"({"block_number_start": -1, "block_number_end": 1, "numeraire": "A"})",
        R"({"block_number_start": "1.6e7", "block_number_end": 1, "numeraire": "A"})",
        R"({"block_number_start": true, "block_number_end": 1, "numeraire": "A"})",
        R"({"timestamp_start": 0, "timestamp_end": 1, "numeraire": "A/B"})",
        timestamps(R"(, "use_arbitrageur": null)"),
        timestamps(R"(, "use_arbitrageur": "true")"),
        timestamps(R"(, "use_arbitrageur": 1)"),
        timestamps(R"(, "mandatory_tokens": "WETH")"),
        timestamps(R"(, "gas_fee": null)"),
        timestamps(R"(, "arbitrage_block_frequency": null)"),
        timestamps(R"(, "gas_fee": true)"),
        timestamps(R"(, "block_step_metric": 5)"),
        timestamps(R"(, "gas_fee_ccy": "A/B")"),
    };
    for (Source s : kSources)
        for (const std::string& text : texts)
            EXPECT_EQ(error_of<CommonConfig>(s, text), kUntagged) << source_name(s) << ": " << text;
    // In YAML, keys of other kinds are left over and fail the shape too.
    for (const char* yaml : {"{timestamp_start: 0, timestamp_end: 1, numeraire: A, 5: x}",
                             "{timestamp_start: 0, timestamp_end: 1, numeraire: A, true: x}"})
        EXPECT_EQ(error_of<CommonConfig>(Source::Yaml, yaml), kUntagged) << yaml;
}

// Reading TimestampInterval directly keeps each problem's own text, with {null} worded per source;
// a null gas_fee_ccy reads, being optional.
TEST(CommonConfig, ShapesReadAlone) {
    // Read as one shape, a problem has its own message (the untagged reader drops it).
    expect_errors<TimestampInterval>({
        {R"({"timestamp_start": 0, "timestamp_end": 1})", "missing field `numeraire`"},
        {timestamps(R"(, "use_arbitrageur": null)"), "invalid type: {null}, expected a boolean"},
        {timestamps(R"(, "gas_fee_ccy": null)"), "<ok>"},
        {timestamps(R"(, "foo": 1)"), "unknown field `foo`"},
        {"[0, 1]", "invalid type: sequence, expected struct Timestamp"},
        {R"({"timestamp_start": "2023-01-01", "timestamp_end": 1, "numeraire": "A"})",
         "invalid type: string \"2023-01-01\", expected a unix timestamp in seconds"},
    });
}
