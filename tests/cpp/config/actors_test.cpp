// Actors, their strategies and benchmarks.
#include "config_reading.hpp"
#include "ombrelix/config/actor_config.hpp"
#include "ombrelix/core/debug_formatter.hpp"

using namespace configtest;
using namespace ombrelix::config;

// Each source in kSources must read both forms, an object with the name alone and a sequence
// holding only the name; the omitted wallet, strategy and benchmarks default to empty.
TEST(ActorConfig, NameAloneReadsWithDefaults) {
    for (Source s : kSources) {
        for (const char* text : {R"({"name": "alice"})", R"(["alice"])"}) {
            auto a = read_as<ActorConfig>(s, text);
            ASSERT_TRUE(a.ok()) << text << ": " << a.error().text();
            EXPECT_EQ(a->name.text(), "alice");
            EXPECT_TRUE(a->wallet.entries.empty());
            EXPECT_TRUE(a->strategy.empty());
            EXPECT_TRUE(a->benchmarks.empty());
            // The debug text lists every field in declaration order, empty ones included.
            EXPECT_EQ(ombrelix::core::debug_string(*a),
                      "ActorConfig { name: Identifier(SharedStr(\"alice\")), wallet: {}, strategy: StrategyConfig { "
                      "timed_events: [], continuous_events: [], custom_variables: [] }, benchmarks: [] }");
        }
    }
}

TEST(ActorConfig, WalletKeepsFirstPlacesAndLastAmounts) {
    for (Source s : kSources) {
        // USDC appears twice. The entry keeps the place of the first USDC and the amount of the
        // last, so three entries remain in the order USDC 3, WETH 2.5, DAI -0.001.
        auto a = read_as<ActorConfig>(
            s, R"({"name": "alice", "wallet": {"USDC": 1, "WETH": "2.5", "USDC": 3, "DAI": -1e-3}})");
        ASSERT_TRUE(a.ok()) << a.error().text();
        ASSERT_EQ(a->wallet.entries.size(), 3u);
        EXPECT_EQ(a->wallet.entries[0].first.text(), "USDC");
        EXPECT_EQ(a->wallet.entries[0].second.to_string(), "3");
        EXPECT_EQ(a->wallet.entries[1].first.text(), "WETH");
        EXPECT_EQ(a->wallet.entries[1].second.to_string(), "2.5");
        // Amounts read from a string or a number print as plain decimals, so -1e-3 prints as
        // -0.001.
        EXPECT_EQ(a->wallet.entries[2].second.to_string(), "-0.001");
        // In the sequence form, the second element is the wallet.
        EXPECT_EQ(read_as<ActorConfig>(s, R"(["alice", {"USDC": 5}])")->wallet.entries.at(0).second.to_string(), "5");
    }
}

TEST(ActorConfig, Errors) {
    const std::string decimal = "a Decimal type representing a fixed-point number";
    // Each row pairs an input with its exact error. A name must start with a letter or underscore
    // and hold only letters, digits and underscores. Wallet keys must be non-empty and hold no
    // slash. Field names are case-sensitive, and null is refused for every optional field. An
    // empty sequence and a five-element one are both rejected.
    expect_errors<ActorConfig>({
        {R"({"wallet": {"USDC": 1000}})", "missing field `name`"},
        {R"({"name": "alice", "name": "bob"})", "duplicate field `name`"},
        {R"({"name": "alice", "comment": "x"})",
         "unknown field `comment`, expected one of `name`, `wallet`, `strategy`, `benchmarks`"},
        {R"({"Name": "alice"})", "unknown field `Name`, expected one of `name`, `wallet`, `strategy`, `benchmarks`"},
        {R"({"name": "1alice"})", "[0]: does not match pattern /^[a-zA-Z_][a-zA-Z0-9_]*$/\n"},
        {R"({"name": "al ice"})", "[0]: does not match pattern /^[a-zA-Z_][a-zA-Z0-9_]*$/\n"},
        {R"({"name": 5})", "invalid type: integer `5`, expected a string"},
        {R"({"name": "alice", "wallet": null})", "invalid type: {null}, expected a map"},
        {R"({"name": "alice", "strategy": null})", "invalid type: {null}, expected struct StrategyConfig"},
        {R"({"name": "alice", "benchmarks": null})", "invalid type: {null}, expected a sequence"},
        {R"({"name": "alice", "wallet": {"USDC": true}})", "invalid type: boolean `true`, expected " + decimal},
        {R"({"name": "alice", "wallet": {"USDC": "lots"}})", "invalid value: string \"lots\", expected " + decimal},
        {R"({"name": "alice", "wallet": {"A/B": 1}})", "[0]: does not match pattern /^[^/]+$/\n"},
        {R"({"name": "alice", "wallet": {"": 1}})", "[0]: does not match pattern /^[^/]+$/\n"},
        {"[]", "invalid length 0, expected struct ActorConfig with 4 elements"},
        {R"(["alice", {}, {}, [], 5])", "invalid length 5, expected 4 elements in sequence"},
        {"5", "invalid type: integer `5`, expected struct ActorConfig"},
    });
    // In YAML, integer keys name fields by position, and 0 is the name. Indices 0 to 3 are valid,
    // so 4 is out of range, while a null key is not a field identifier at all.
    EXPECT_EQ(error_of<ActorConfig>(Source::Yaml, "{0: alice, 4: x}"),
              "invalid value: integer `4`, expected field index 0 <= i < 4");
    // error_of gives <ok> when the text reads without error.
    EXPECT_EQ(error_of<ActorConfig>(Source::Yaml, "{0: alice}"), "<ok>");
    EXPECT_EQ(error_of<ActorConfig>(Source::Yaml, "{name: alice, null: 1}"),
              "invalid type: unit value, expected field identifier");
}

TEST(StrategyConfig, ReadsAndWrites) {
    for (Source s : kSources) {
        // All three empty forms read as an empty strategy and write back as {}, so empty lists are
        // left out when written.
        for (const char* empty : {"{}", "[]", R"({"timed_events": [], "custom_variables": []})"}) {
            auto st = read_as<StrategyConfig>(s, empty);
            ASSERT_TRUE(st.ok()) << empty << ": " << st.error().text();
            EXPECT_TRUE(st->empty());
            EXPECT_EQ(written(*st), "{}");
        }
        auto only =
            read_as<StrategyConfig>(s, R"({"continuous_events": [{"block_number": 5, "name": "c", "frequency": 2}]})");
        ASSERT_TRUE(only.ok()) << only.error().text();
        // Only the non-empty list is written, with its keys in field order and no blanks.
        EXPECT_EQ(written(*only), R"({"continuous_events":[{"block_number":5,"name":"c","frequency":2}]})");
    }
    // Among these, an event given only a name matches no variant of EventConfig, and the sequence
    // form takes at most three elements.
    expect_errors<StrategyConfig>({
        {R"({"events": []})",
         "unknown field `events`, expected one of `timed_events`, `continuous_events`, `custom_variables`"},
        {R"({"timed_events": {}})", "invalid type: map, expected a sequence"},
        {R"({"timed_events": null})", "invalid type: {null}, expected a sequence"},
        {R"({"custom_variables": [], "custom_variables": []})", "duplicate field `custom_variables`"},
        {"[[], [], [], []]", "invalid length 4, expected 3 elements in sequence"},
        {R"({"timed_events": [{"name": "x"}]})", "data did not match any variant of untagged enum EventConfig"},
    });
    // In YAML, field indices 0 to 2 are accepted and 3 is out of range.
    EXPECT_EQ(error_of<StrategyConfig>(Source::Yaml, "{0: []}"), "<ok>");
    EXPECT_EQ(error_of<StrategyConfig>(Source::Yaml, "{3: []}"),
              "invalid value: integer `3`, expected field index 0 <= i < 3");
}

TEST(BenchmarkConfig, ReadsAndWrites) {
    struct Case {
        std::string text;
        std::string written;
    };
    // strategy_name accepts a plain name or a one-key map whose value is null or an empty map. A
    // null params is left out when written. Params given as a one-element sequence are read as the
    // token, and params are kept even for hodl.
    const std::vector<Case> cases = {
        {R"({"strategy_name": "hodl"})", R"({"strategy_name":"hodl"})"},
        {R"({"strategy_name": "long_token", "params": {"token": "WETH"}})",
         R"({"strategy_name":"long_token","params":{"token":"WETH"}})"},
        {R"({"strategy_name": "hodl", "params": {"token": "WETH"}})",
         R"({"strategy_name":"hodl","params":{"token":"WETH"}})"},
        {R"({"strategy_name": "long_token", "params": null})", R"({"strategy_name":"long_token"})"},
        {R"({"strategy_name": {"long_token": null}})", R"({"strategy_name":"long_token"})"},
        {R"({"strategy_name": {"hodl": {}}})", R"({"strategy_name":"hodl"})"},
        {R"(["long_token", {"token": "WETH"}])", R"({"strategy_name":"long_token","params":{"token":"WETH"}})"},
        {R"(["hodl"])", R"({"strategy_name":"hodl"})"},
        {R"({"strategy_name": "hodl", "params": ["DAI"]})", R"({"strategy_name":"hodl","params":{"token":"DAI"}})"},
    };
    for (Source s : kSources) {
        for (const Case& c : cases) {
            auto b = read_as<BenchmarkConfig>(s, c.text);
            ASSERT_TRUE(b.ok()) << c.text << ": " << b.error().text();
            EXPECT_EQ(written(*b), c.written) << c.text;
        }
    }
    // cases[1] reads as the strategy LongToken, with params holding the WETH token.
    EXPECT_EQ(ombrelix::core::debug_string(*read_as<BenchmarkConfig>(Source::Json, cases[1].text)),
              "BenchmarkConfig { strategy_name: LongToken, params: Some(BenchmarkParamsConfig { token: "
              "Identifier(SharedStr(\"WETH\")) }) }");
}

TEST(BenchmarkConfig, Errors) {
    const std::string pattern = "[0]: does not match pattern /^[a-zA-Z_][a-zA-Z0-9_]*$/\n";
    // Strategy names are case-sensitive, and a map form must have exactly one key whose value is a
    // unit. Params must hold exactly the token field, and the token must match the identifier
    // pattern, so USDC.e and 1INCH fail.
    expect_errors<BenchmarkConfig>({
        {R"({"strategy_name": "HODL"})", "unknown variant `HODL`, expected `hodl` or `long_token`"},
        {R"({"strategy_name": "Hodl"})", "unknown variant `Hodl`, expected `hodl` or `long_token`"},
        {R"({"strategy_name": {}})", "invalid value: map, expected map with a single key"},
        {R"({"strategy_name": {"hodl": null, "long_token": null}})",
         "invalid value: map, expected map with a single key"},
        {R"({"strategy_name": {"hodl": 1}})", "invalid type: integer `1`, expected unit"},
        {R"({"strategy_name": 1})", "invalid type: integer `1`, expected string or map"},
        {R"({"strategy_name": null})", "invalid type: {null}, expected string or map"},
        {R"({"params": null})", "missing field `strategy_name`"},
        {R"({"strategy_name": "hodl", "comment": 1})", "unknown field `comment`, expected `strategy_name` or `params`"},
        {R"({"strategy_name": "hodl", "params": {"token": "WETH", "comment": 1}})",
         "unknown field `comment`, expected `token`"},
        {R"({"strategy_name": "hodl", "params": {}})", "missing field `token`"},
        {R"({"strategy_name": "hodl", "params": {"token": "USDC.e"}})", pattern},
        {R"({"strategy_name": "hodl", "params": {"token": "1INCH"}})", pattern},
        {R"({"strategy_name": "hodl", "params": []})",
         "invalid length 0, expected struct BenchmarkParamsConfig with 1 element"},
        {R"({"strategy_name": "hodl", "params": ["A", "B"]})", "invalid length 2, expected 1 element in sequence"},
        {R"({"strategy_name": "hodl", "params": 5})",
         "invalid type: integer `5`, expected struct BenchmarkParamsConfig"},
        {"[]", "invalid length 0, expected struct BenchmarkConfig with 2 elements"},
        {R"(["hodl", null, 3])", "invalid length 3, expected 2 elements in sequence"},
        {R"("hodl")", "invalid type: string \"hodl\", expected struct BenchmarkConfig"},
    });
    // In YAML, the strategy variant can be given by index, where 1 is long_token, and fields by
    // position: 1 is params, and 0 within params is the token.
    EXPECT_EQ(written(*read_as<BenchmarkConfig>(Source::Yaml, "{strategy_name: {1: ~}, 1: {0: DAI}}")),
              R"({"strategy_name":"long_token","params":{"token":"DAI"}})");
    // Variant index 2 is out of range, since there are only two variants.
    EXPECT_EQ(error_of<BenchmarkConfig>(Source::Yaml, "{strategy_name: {2: ~}}"),
              "invalid value: integer `2`, expected variant index 0 <= i < 2");
}
