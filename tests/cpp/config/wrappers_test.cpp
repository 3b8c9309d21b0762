// The records the simulator's set-up works on, converted from configuration records through JSON values.
#include "config_reading.hpp"
#include "ombrelix/config/config_file.hpp"
#include "ombrelix/config/conversions.hpp"

using namespace configtest;
using namespace ombrelix::config;
using record::Value;

namespace {

// Converts the value with the JSON-value flavor and returns "<ok>" or the error text, so each case
// below can compare a single string with no branching.
template <class T>
std::string converted_error(const Value& v) {
    auto r = record::from_value<T>(v, record::ValueFlavor::json_value());
    return r.ok() ? "<ok>" : r.error().text();
}

// Dereferences without a check, so every case text given to it must be valid JSON.
Value json(std::string_view text) { return *record::from_json<Value>(text); }

}  // namespace

TEST(Wrappers, CustomSpot) {
    CustomSpotConfig config;
    // The first member of each pair is whole seconds, as the RFC 3339 checks show: 43200 s is 12 h
    // after the epoch, and -60 is one minute before it.
    config.timestamps = {{43200, 750'000'000}, {-60, 0}, {0, 0}};
    // NaN is a valid path entry; it is written as the string "NaN", not as a JSON number.
    config.path = {ombrelix::num::Decimal::nan(), *ombrelix::num::Decimal::from_str("0.000123")};
    auto spot = to_custom_spot(config);
    ASSERT_TRUE(spot.ok()) << spot.error().full_chain();
    ASSERT_EQ(spot->timestamps.size(), 3u);  // the lengths are not compared here
    EXPECT_EQ(record::format_rfc3339(spot->timestamps[0]), "1970-01-01T12:00:00Z");
    EXPECT_EQ(record::format_rfc3339(spot->timestamps[1]), "1969-12-31T23:59:00Z");
    ASSERT_EQ(spot->path.size(), 2u);
    EXPECT_TRUE(spot->path[0].is_nan());
    EXPECT_EQ(spot->path[1].to_string(), "0.000123");
    // The written config keeps only the seconds of each timestamp, so the 750'000'000 given above
    // does not show up here.
    EXPECT_EQ(written(config), R"({"timestamps":[43200,-60,0],"path":["NaN","0.000123"]})");

    // Each pair is an input and its expected error text, or "<ok>". The array form is positional
    // with exactly two elements, the map form rejects unknown keys, timestamps must be integers,
    // and path entries may be a number or either spelling of NaN.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"([[0, 60], ["1", 2], 5])", "invalid length 3, expected fewer elements in array"},
        {R"([[0, 60]])", "invalid length 1, expected struct CustomSpot with 2 elements"},
        {R"({"timestamps": [0], "path": [], "x": 1})", "unknown field `x`, expected `timestamps` or `path`"},
        {R"({"timestamps": [0.5], "path": []})",
         "invalid type: floating point `0.5`, expected a unix timestamp in seconds"},
        {R"({"timestamps": [-60], "path": ["nan", 1.5, "NaN"]})", "<ok>"},
        {R"({"timestamps": null, "path": []})", "invalid type: null, expected a sequence"},
        {"5", "invalid type: integer `5`, expected struct CustomSpot"},
    };
    // Streaming the text names the failing input when an expectation misses.
    for (const auto& [text, message] : cases) EXPECT_EQ(converted_error<CustomSpot>(json(text)), message) << text;

    CustomSpotConfig beyond;
    // 1 << 62 = 4611686018427387904 seconds fits in the config record but not in a timestamp, so
    // the conversion fails and its error chain ends with that number.
    beyond.timestamps = {{std::int64_t{1} << 62, 0}};
    EXPECT_EQ(to_custom_spot(beyond).error().full_chain(),
              "CustomSpot should deserialize: value is not a legal timestamp: 4611686018427387904");
}

TEST(Wrappers, Benchmark) {
    // A missing "params" key reads as an empty optional, not as an error.
    auto plain = to_benchmark(*read_as<BenchmarkConfig>(Source::Json, R"({"strategy_name": "hodl"})"));
    ASSERT_TRUE(plain.ok());
    EXPECT_EQ(plain->strategy_name, BenchmarkStrategy::Hodl);
    EXPECT_FALSE(plain->params.has_value());
    auto with = to_benchmark(
        *read_as<BenchmarkConfig>(Source::Json, R"({"strategy_name": "long_token", "params": {"token": "WETH"}})"));
    ASSERT_TRUE(with.ok());
    EXPECT_EQ(with->params->token.text(), "WETH");
    // strategy_name takes a bare variant name or a one-key map whose payload is null, since the
    // variants carry no data; a map payload fails as "expected unit".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"strategy_name": "buy"})", "unknown variant `buy`, expected `hodl` or `long_token`"},
        {R"({"strategy_name": "hodl", "extra": 1})", "unknown field `extra`, expected `strategy_name` or `params`"},
        {R"({"strategy_name": {"hodl": {}}})", "invalid type: map, expected unit"},
        {R"({"strategy_name": {"hodl": null}, "params": null})", "<ok>"},
        {"[]", "invalid length 0, expected struct Benchmark with 2 elements"},
        {R"(["hodl", null, 1])", "invalid length 3, expected fewer elements in array"},
        {R"({"strategy_name": "hodl", "params": []})",
         "invalid length 0, expected struct BenchmarkParams with 1 element"},
        {R"({"strategy_name": "hodl", "params": 1})", "invalid type: integer `1`, expected struct BenchmarkParams"},
    };
    for (const auto& [text, message] : cases) EXPECT_EQ(converted_error<Benchmark>(json(text)), message) << text;
}

TEST(Wrappers, Strategy) {
    // The same text is read through every source in kSources, so the conversion must not depend on
    // the input format.
    for (Source s : kSources) {
        auto config = read_as<StrategyConfig>(s, R"({
            "timed_events": [{"block_number": 10, "name": "open", "actions": [
                {"action_name": "swap", "protocol_id": "pool_a", "condition": "x > 1", "name": "swap",
                 "args": {"amount": 10}, "custom_variables": [{"name": "v", "value": [1.5]}]}]}],
            "continuous_events": [{"timestamp": -60, "name": "tick", "frequency": "1_0"}],
            "custom_variables": [["k", {"a": null}]]})");
        ASSERT_TRUE(config.ok()) << config.error().text();
        auto strategy = to_strategy(*config);
        ASSERT_TRUE(strategy.ok()) << strategy.error().full_chain();
        // Equal written forms show that the conversion keeps every field of the config.
        EXPECT_EQ(written(*strategy), written(*config));
        // The "block_number" key selects the BlockNumberEvent alternative of the event variant, so
        // std::get would throw if a different alternative had been chosen.
        const Action& action = std::get<BlockNumberEvent<Timed>>(strategy->timed_events.at(0)).event.actions.at(0);
        EXPECT_EQ(action.condition->text.view(), "x > 1");
        EXPECT_EQ(action.call.entries.at(1).first, "args");
        // "1_0" reads as 10, so underscores inside the frequency text are skipped.
        EXPECT_EQ(std::get<TimestampEvent<Continuous>>(strategy->continuous_events.at(0)).event.frequency.value, 10u);

        // "{}" is a valid config whose conversion gives a strategy that reports empty().
        auto empty = to_strategy(*read_as<StrategyConfig>(s, "{}"));
        ASSERT_TRUE(empty.ok());
        EXPECT_TRUE(empty->empty());
    }
    // The array form takes up to three positional fields, with four rejected. A timed event that
    // has neither a block number nor a timestamp matches no variant. A custom variable is a
    // two-element array or a map, and the map form lets an extra "unit" key through.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"[[], []]", "<ok>"},
        {"[null]", "invalid type: null, expected a sequence"},
        {"[[], [], [], []]", "invalid length 4, expected fewer elements in array"},
        {R"({"events": []})",
         "unknown field `events`, expected one of `timed_events`, `continuous_events`, `custom_variables`"},
        {R"({"timed_events": [{"name": "x"}]})", "data did not match any variant of untagged enum Event"},
        {R"({"custom_variables": [["x", 1, 2]]})", "invalid length 3, expected fewer elements in array"},
        {R"({"custom_variables": [["x"]]})", "invalid length 1, expected struct CustomVariable with 2 elements"},
        {R"({"custom_variables": [{"name": "x", "value": 1, "unit": "u"}]})", "<ok>"},
        {"1", "invalid type: integer `1`, expected struct Strategy"},
    };
    for (const auto& [text, message] : cases) EXPECT_EQ(converted_error<Strategy>(json(text)), message) << text;
}

TEST(Wrappers, FailedConversionsAreErrors) {
    // Records the configuration reader could not have made: a JSON value with a key that is not text, and a
    // `call` entry that replaces the action's own name.
    CustomVariableConfig odd{"v", Value::map()};
    // A map key that is a sequence cannot become a JSON object key, so the serialize step fails
    // before any reading starts.
    odd.value.push_entry(Value::seq(), Value());
    StrategyConfig holding_odd;
    holding_odd.custom_variables.push_back(odd);
    // The chain begins with "StrategyConfig should serialize", showing that to_strategy first
    // turns the config into a value and then reads a Strategy from it.
    EXPECT_EQ(to_strategy(holding_odd).error().full_chain(), "StrategyConfig should serialize: key must be a string");

    auto event = read_as<TimedEventConfig>(
        Source::Json, R"({"block_number": 1, "name": "n", "actions": [{"action_name": "a", "protocol_id": "p"}]})");
    ASSERT_TRUE(event.ok());
    // Putting an integer under "action_name" in the action's call entries makes the read of the
    // event fail, so the whole untagged Event match fails.
    std::get<BlockNumberEvent<TimedConfig>>(*event).event.actions.at(0).call.set("action_name", Value::u64(5));
    StrategyConfig clashing;
    clashing.timed_events.push_back(*event);
    EXPECT_EQ(to_strategy(clashing).error().full_chain(),
              "Strategy should deserialize: data did not match any variant of untagged enum Event");
}

TEST(Wrappers, ActorSpecs) {
    // Two actors share the name "alice", and the conversion keeps both in input order instead of
    // merging them.
    auto c = config_from_json(R"({"version": "1.0.0", "simulation_environment": {},
        "common": {"block_number_start": 1, "block_number_end": 2, "numeraire": "USDC"},
        "actors": [{"name": "alice", "wallet": {"USDC": 1, "WETH": 2}, "benchmarks": [{"strategy_name": "hodl"}]},
                   {"name": "bob", "strategy": {"timed_events": [{"block_number": 1, "name": "x"}]}},
                   {"name": "alice"}]})");
    ASSERT_TRUE(c.ok()) << c.error().text();
    // Copy taken so the last checks can show the conversion leaves its input unchanged.
    const std::vector<ActorConfig> before = c->v1().actors;
    auto specs = to_actor_specs(c->v1().actors);
    ASSERT_TRUE(specs.ok()) << specs.error().full_chain();
    ASSERT_EQ(specs->size(), 3u);
    EXPECT_EQ((*specs)[0].name.text(), "alice");
    // Wallet entries keep the order they had in the JSON object.
    EXPECT_EQ((*specs)[0].wallet.entries.at(0).first.text(), "USDC");
    EXPECT_EQ((*specs)[0].wallet.entries.at(1).first.text(), "WETH");
    EXPECT_EQ((*specs)[0].benchmarks.size(), 1u);
    EXPECT_EQ((*specs)[1].strategy.timed_events.size(), 1u);
    EXPECT_EQ((*specs)[2].name.text(), "alice");
    // The spec's name shares its text storage with the config's name rather than holding a copy.
    EXPECT_TRUE((*specs)[0].name.shared().shares_text_with(c->v1().actors[0].name.shared()));
    EXPECT_EQ(c->v1().actors, before);
    // An empty actor list converts to an empty spec list rather than an error.
    EXPECT_TRUE(to_actor_specs({})->empty());
}
