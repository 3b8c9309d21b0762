// Field checks of whole configurations and of the native factory's protocol configuration: paths, messages,
// order, and the rules the readers cannot enforce.
#include <gtest/gtest.h>

#include "config_reading.hpp"
#include "ombrelix/config/config_validation.hpp"
#include "ombrelix/config/protocol_config_validation.hpp"
#include "ombrelix/config/validation_rules.hpp"
#include "ombrelix/protocols/uniswap_v3/pool_factory_config_form.hpp"

namespace {

using namespace ombrelix;
using namespace ombrelix::config;
using configtest::Source;

const std::string kPattern = "does not match pattern /^[a-zA-Z_][a-zA-Z0-9_]*$/";

// The report text of a JSON configuration whose top level holds `rest` beside "version" and "common".
std::string report_of(const std::string& rest) {
    // Fixed version and common section, valid by themselves, so a report shows only what `rest`
    // brings.
    const std::string text =
        R"({"version": "1.0.0", "common": {"timestamp_start": 0, "timestamp_end": 86400, "numeraire": "USDC"}, )" +
        rest + "}";
    auto file = config_from_json(text);
    EXPECT_TRUE(file.ok()) << text << ": " << (file.ok() ? "" : file.error().text());
    // "<unread>" makes a read failure show as a mismatch in the caller's comparison.
    return file.ok() ? validate_config(file->v1()).text() : "<unread>";
}

std::string spot_report(const std::string& entries) {
    return report_of(R"("backtest_environment": {}, "spot": {"spot_list": [)" + entries + "]}");
}

const std::string kGbm = R"({"name": "ETH/USDC", "gbm": {"s0": 1, "mu": 0, "vol": 0.2}})";

// An empty report text means no breach was found.
TEST(ConfigValidation, ValidConfigurationHasNoEntry) {
    EXPECT_EQ(report_of(R"("simulation_environment": {"protocols_to_simulate": {"uniswap_v3": {}}})"), "");
    EXPECT_EQ(spot_report(kGbm), "");
}

TEST(ConfigValidation, SpotRangesByKind) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {kGbm + ", " + kGbm + R"(, {"name": "ETH/USDC", "gbm": {"s0": 1, "mu": -5, "vol": -0.1}})",
         "[0].spot.spot_list[2].gbm.vol: lower than 0\n"},
        {R"({"name": "A/B", "ou": {"s0": -1, "mean": -1, "vol": 0}})", "[0].spot.spot_list[0].ou.s0: lower than 0\n"},
        {R"({"name": "A/B", "wgn": {"s0": 1, "mean": -1, "vol": -2}})",
         "[0].spot.spot_list[0].wgn[0].vol: lower than 0\n"},
        {R"({"name": "A/B", "gbm": {"s0": 1, "mu": 0, "vol": "nan"}})",
         "[0].spot.spot_list[0].gbm.vol: must be a number, is NaN\n"},
        {R"({"name": "A/B", "wgn": {"calibrate": false}})",
         "[0].spot.spot_list[0].wgn[0].calibrate: calibration needs a price history; give s0, mean and vol\n"},
        {R"({"name": "A/B", "historical": null})", ""},
    };
    for (const auto& [entries, report] : cases) EXPECT_EQ(spot_report(entries), report) << entries;
}

TEST(ConfigValidation, NanFromYamlBreaches) {
    // YAML's .nan reads as a float NaN and gets the same message as the JSON string "nan".
    auto file = config_from_yaml(
        "version: 1.0.0\ncommon: {timestamp_start: 0, timestamp_end: 1, numeraire: USDC}\nbacktest_environment: {}\n"
        "spot: {spot_list: [{name: A/B, wgn: {s0: .nan, mean: 0, vol: 1}}]}\n");
    ASSERT_TRUE(file.ok()) << file.error().text();
    EXPECT_EQ(validate_config(file->v1()).text(), "[0].spot.spot_list[0].wgn[0].s0: must be a number, is NaN\n");
}

TEST(ConfigValidation, ActorsDuplicateNamesAndEventFrequencies) {
    // The repeated name is reported at the later entry and points back to actors[0]. A frequency
    // of 1 passes while 0 is below the minimum. The path of a frequency passes through an "event"
    // segment that does not appear in the text.
    const std::string actors = R"("backtest_environment": {}, "actors": [
        {"name": "alice"}, {"name": "bob"},
        {"name": "alice", "strategy": {"continuous_events": [
            {"block_number": 5, "name": "c", "frequency": 1}, {"block_number": 5, "name": "d", "frequency": 0}]}}])";
    EXPECT_EQ(report_of(actors),
              "[0].actors[2].name: duplicate actor name alice (actors[0])\n"
              "[0].actors[2].strategy.continuous_events[1].event.frequency: lower than 1\n");
}

TEST(ConfigValidation, AnIntervalMustNotEndBeforeItStarts) {
    const auto report = [](const std::string& common) {
        auto file = config_from_json(R"({"version": "1.0.0", "backtest_environment": {}, "common": {)" + common +
                                     R"(, "numeraire": "USDC"}})");
        EXPECT_TRUE(file.ok()) << common;
        return file.ok() ? validate_config(file->v1()).text() : "<unread>";
    };
    // The message quotes the start value. Negative timestamps are compared the same way, and block
    // numbers are checked likewise.
    EXPECT_EQ(report(R"("timestamp_start": 86400, "timestamp_end": 86399)"),
              "[0].common.timestamp_end: lower than 86400\n");
    EXPECT_EQ(report(R"("timestamp_start": -5, "timestamp_end": -6)"), "[0].common.timestamp_end: lower than -5\n");
    EXPECT_EQ(report(R"("block_number_start": 1000, "block_number_end": 999)"),
              "[0].common.block_number_end: lower than 1000\n");
    // One block is a range.
    EXPECT_EQ(report(R"("timestamp_start": 5, "timestamp_end": 5)"), "");
    EXPECT_EQ(report(R"("block_number_start": 1000, "block_number_end": 1000)"), "");
}

TEST(ConfigValidation, BreachesOfSeveralSectionsInWalkOrder) {
    // The spot section comes first in the text, but the actors breach is reported first, so the
    // report does not follow the order of keys in the text.
    EXPECT_EQ(report_of(R"("backtest_environment": {},
        "spot": {"spot_list": [{"name": "A/B", "gbm": {"s0": -1, "mu": 0, "vol": 0}}]},
        "actors": [{"name": "a", "strategy": {"continuous_events": [{"block_number": 1, "name": "e", "frequency": 0}]}}])"),
              "[0].actors[0].strategy.continuous_events[0].event.frequency: lower than 1\n"
              "[0].spot.spot_list[0].gbm.s0: lower than 0\n");
}

TEST(ValidationRules, Weights) {
    const auto weights_report = [](std::vector<const char*> texts) {
        std::vector<num::Decimal> weights;
        for (const char* t : texts) weights.push_back(num::Decimal::from_str(t).value());
        core::ValidationReport report;
        const core::ValidationPath root;
        check_weights(weights, root.field("weights"), report);
        return report.text();
    };
    // 0.3 three times sums to 0.9 and is reported. With -0.5 and 1.5, the sum is 1, so only the
    // negative element is reported. A NaN element gives both an element line and a NaN sum. "1.00"
    // equals 1 despite its scale. Two very large weights whose sum does not fit give NaN as the
    // sum.
    EXPECT_EQ(weights_report({"0.5", "0.25", "0.25"}), "");
    EXPECT_EQ(weights_report({"0.3", "0.3", "0.3"}), "weights: sum of array must equal to 1, is equal to 0.9\n");
    EXPECT_EQ(weights_report({}), "weights: array cannot be empty\n");
    EXPECT_EQ(weights_report({"-0.5", "1.5"}), "weights[0]: lower than 0\n");
    EXPECT_EQ(weights_report({"0.5", "nan"}),
              "weights[1]: must be a number, is NaN\nweights: sum of array must equal to 1, is equal to NaN\n");
    EXPECT_EQ(weights_report({"1.00"}), "");
    EXPECT_EQ(weights_report({"79228162514264337593543950335", "79228162514264337593543950335"}),
              "weights: sum of array must equal to 1, is equal to NaN\n");
}

// A simulation configuration without custom pools, read from JSON.
protocols::UniswapV3Protocol generation_config(const std::string& data) {
    // Wraps `data` in one pool named p and places it under random_generation_params. If reading
    // fails, the configuration stays at its default and the test records the failure.
    const std::string text = R"({"pools": [{"pool_name": "p", )" + data + "}]}";
    auto pools = configtest::read_as<protocols::Pools<protocols::TransactionGeneration>>(Source::Json, text);
    EXPECT_TRUE(pools.ok()) << text << ": " << (pools.ok() ? "" : pools.error().text());
    protocols::UniswapV3Protocol config;
    if (pools.ok()) config.random_generation_params = std::move(*pools);
    return config;
}

std::string generation_report(const std::string& data) {
    return validate_protocol_config(generation_config(data)).text();
}

TEST(ProtocolValidation, GenerationParameters) {
    const std::string poisson = R"("frequency": {"poisson": {"nb_of_users_to_simulate": 3}})";
    const std::string at = "[0].random_generation_params.pools[0].data[0]: ";
    // A tick spacing of 10 passes and 9 is reported. Each nested report adds its own trailing
    // newline, which is why the value-distribution cases end in "\n\n\n". A uniform range with min
    // above max gets one line for each bound. A negative standard deviation of a normal
    // distribution is not reported by this check.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"("swap": {)" + poisson + "}", ""},
        {R"("swap": {"tick_spacing": 10, )" + poisson + "}", ""},
        {R"("swap": {"tick_spacing": 9, )" + poisson + "}", at + "swap.tick_spacing: lower than 10\n\n"},
        {R"("swap": {"frequency": {"linear": {"nb_of_users_to_simulate": -1}}})",
         at + "swap.frequency[0].nb_of_users_to_simulate: lower than 0\n\n"},
        {R"("swap": {)" + poisson + R"(, "values": {"v": {"uniform": {"min": 5, "max": 1}}}})",
         at + "swap.values: v[0].max: lower than 5\nv[0].min: greater than 1\n\n\n"},
        {R"("swap": {)" + poisson + R"(, "values": {"v": {"two_dim_discrete": {"weights": [0.3, 0.3, 0.3]}}}})",
         at + "swap.values: v[0].weights: sum of array must equal to 1, is equal to 0.9\n\n\n"},
        {R"("swap": {)" + poisson + R"(, "values": {"v": {"normal": {"mean": 1, "std": -1}}}})", ""},
    };
    for (const auto& [data, report] : cases) EXPECT_EQ(generation_report(data), report) << data;
}

TEST(ProtocolValidation, CustomStateRules) {
    // A fee tier of -0.01 and a NaN amount are each reported under the pool's "data" segment, in
    // the order of the fields.
    protocols::UniswapV3CustomState state{core::TokenSymbol::create("A").value(),
                                          core::TokenSymbol::create("B").value(),
                                          num::Decimal::from_str("-0.01").value(),
                                          {num::Decimal::nan(), protocols::BalanceUnit::Token0},
                                          std::nullopt,
                                          std::nullopt};
    protocols::UniswapV3Protocol config;
    config.initial_state.custom_state.emplace();
    config.initial_state.custom_state->pools.push_back({core::Identifier::create("p").value(), state});
    EXPECT_EQ(validate_protocol_config(config).text(),
              "[0].initial_state.custom_state.pools[0].data.fee_tier: lower than 0\n"
              "[0].initial_state.custom_state.pools[0].data.initial_balance.amount: must be a number, is NaN\n");
}

}  // namespace
