// The envelope of a configuration text and its top level: the version tag, the flattened environment, the
// keys it refuses, and the errors of the text itself (with positions) against those of records (without).
#include "config_reading.hpp"
#include "ombrelix/config/config_file.hpp"
#include "ombrelix/core/debug_formatter.hpp"

using namespace configtest;
using namespace ombrelix::config;

namespace {

// The shared common block, an interval from 0 to 86400 seconds with USDC as numeraire; the
// smallest configuration checks that end and numeraire, and the debug text shows the interval as
// one day from the epoch.
const std::string kCommon = R"("common": {"timestamp_start": 0, "timestamp_end": 86400, "numeraire": "USDC"})";

// Puts the version tag and kCommon before rest and closes the object, so rest must begin with a
// comma when not empty; config_text("") alone carries no environment, which TopLevelKeys expects
// to be refused.
std::string config_text(const std::string& rest) { return R"({"version": "1.0.0", )" + kCommon + rest + "}"; }

// Gives "<ok>" for a text that reads, else the error's full text, which for JSON ends with the
// position the JSON cases compare.
std::string error_of_text(Source s, std::string_view text) {
    auto r = s == Source::Json ? config_from_json(text) : config_from_yaml(text);
    return r.ok() ? "<ok>" : r.error().text();
}

// The message without its position (" at line L column C" from JSON, the node's position from YAML).
std::string unpositioned(Source s, std::string_view text) {
    // Same dispatch as error_of_text; comparing message alone lets one expected string serve both
    // JSON and YAML, whose positions differ.
    auto r = s == Source::Json ? config_from_json(text) : config_from_yaml(text);
    return r.ok() ? "<ok>" : r.error().message;
}

}  // namespace

TEST(Envelope, SmallestConfigurationReads) {
    for (Source s : kSources) {
        // The same brace-and-quote text goes to both readers, since a JSON object is also a YAML
        // flow mapping.
        auto c = s == Source::Json ? config_from_json(config_text(R"(, "backtest_environment": {})"))
                                   : config_from_yaml(config_text(R"(, "backtest_environment": {})"));
        ASSERT_TRUE(c.ok()) << source_name(s) << ": " << c.error().text();
        const ConfigVersion& v = c->v1();
        EXPECT_TRUE(v.actors.empty());
        EXPECT_FALSE(v.spot.has_value());
        EXPECT_TRUE(v.simulation_or_backtest_environment.is_backtest());
        // An empty backtest_environment object leaves every BackTestEnv field at its default.
        EXPECT_EQ(std::get<BackTestEnv>(v.simulation_or_backtest_environment), BackTestEnv{});
        // std::get throws if common was read as another alternative, which fails the test instead
        // of letting it pass.
        const auto& interval = std::get<TimestampInterval>(v.common);
        EXPECT_EQ(interval.end.instant.seconds, 86400);
        EXPECT_EQ(interval.common.numeraire.text(), "USDC");
    }
}

TEST(Envelope, JsonTextErrorsCarryTheirPosition) {
    // Columns are 1-based and mark where reading stopped. {"version": "1.0" is 17 characters, and
    // the duplicate key's closing quote sits at 30. In the nesting case the 26-character prefix
    // plus 127 brackets gives 153, so the limit trips on the last opening bracket. Trailing
    // whitespace and newlines are accepted, a trailing { is not.
    const std::vector<ErrorCase> cases = {
        {R"({"version": "1.0", )" + kCommon + "}", "unknown variant `1.0`, expected `1.0.0` at line 1 column 17"},
        {R"({"version": 1})", "invalid type: integer `1`, expected variant identifier at line 1 column 13"},
        {R"({"version": "1.0.0", "version": "1.0.0"})", "duplicate field `version` at line 1 column 30"},
        {R"({"common": 1})", "missing field `version` at line 1 column 13"},
        {"5", "invalid type: integer `5`, expected internally tagged enum ConfigFile at line 1 column 1"},
        {"null", "invalid type: null, expected internally tagged enum ConfigFile at line 1 column 4"},
        {"", "EOF while parsing a value at line 1 column 0"},
        {"[]", "missing field `version` at line 1 column 2"},
        {R"({"version": "1.0.0", "x": )" + std::string(127, '[') + std::string(127, ']') + "}",
         "recursion limit exceeded at line 1 column 153"},
        {config_text(R"(, "backtest_environment": {}} {)"), "trailing characters at line 1 column 129"},
        {config_text(R"(, "backtest_environment": {})") + "\n \n", "<ok>"},
    };
    // Each case streams its text on failure, so a mismatch names its input.
    for (const ErrorCase& c : cases) EXPECT_EQ(error_of_text(Source::Json, c.text), c.message) << c.text;
}

TEST(Envelope, YamlTextErrors) {
    // A second document is refused before anything in the first is checked. An empty value under
    // backtest_environment reads as a unit value, not as an empty struct.
    const std::vector<ErrorCase> cases = {
        {"version: 1.0\n", "unknown variant `1.0`, expected `1.0.0`"},
        {"version: 1\n", "unknown variant `1`, expected `1.0.0`"},  // a plain scalar read as text is its text
        {"version: 1.0.0\nversion: 1.0.0\n", "duplicate field `version`"},
        {"~", "invalid type: unit value, expected internally tagged enum ConfigFile"},
        {"", "EOF while parsing a value"},
        {config_text(R"(, "backtest_environment": {})") + "\n---\n{}\n",
         "deserializing from YAML containing more than one document is not supported"},
        // before the first document's own faults
        {"a: 1\n---\nb: 2\n", "deserializing from YAML containing more than one document is not supported"},
        {"version: 1.0.0\ncommon: {timestamp_start: 0, timestamp_end: 1, numeraire: USDC}\nbacktest_environment:\n",
         "invalid type: unit value, expected struct BackTestEnv"},
    };
    for (const ErrorCase& c : cases) EXPECT_EQ(unpositioned(Source::Yaml, c.text), c.message) << c.text;
    // The full YAML text does carry a position. "version: " is 9 characters, so column 10 is where
    // the value begins, whereas in the first JSON case the column falls on the value's closing
    // quote.
    EXPECT_EQ(error_of_text(Source::Yaml, "version: 1.0\n"),
              "unknown variant `1.0`, expected `1.0.0` at line 1 column 10");
}

TEST(Envelope, TopLevelKeys) {
    // The order of checks shows here. A missing common is reported even beside an unknown key.
    // With common present, an unknown key is blamed only once an environment is found. A second
    // environment key counts as unknown whichever comes second. spot may be null but actors may
    // not, and an empty common matches no variant of CommonConfig.
    const std::vector<ErrorCase> cases = {
        {R"({"version": "1.0.0"})", "missing field `common`"},
        {R"({"version": "1.0.0", "foo": 1})", "missing field `common`"},
        {config_text(""), "no variant of enum SimulationOrBacktestEnvironment found in flattened data"},
        {config_text(R"(, "foo": {"anything": []})"),
         "no variant of enum SimulationOrBacktestEnvironment found in flattened data"},
        {config_text(R"(, "foo": null, "simulation_environment": {})"), "unknown field `foo`"},
        {config_text(R"(, "simulation_environment": {}, "backtest_environment": {})"),
         "unknown field `backtest_environment`"},
        {config_text(R"(, "backtest_environment": {}, "simulation_environment": {})"),
         "unknown field `simulation_environment`"},
        {config_text(R"(, "backtest_environment": {"tokens": 1}, "simulation_environment": {})"),
         "unknown field `tokens`, expected `token_addresses` or `protocols_to_replay`"},
        {config_text(R"(, "backtest_environment": null)"), "invalid type: {null}, expected struct BackTestEnv"},
        {config_text(R"(, "actors": null, "simulation_environment": {})"), "invalid type: {null}, expected a sequence"},
        {config_text(R"(, "spot": null, "simulation_environment": {})"), "<ok>"},
        {config_text(R"(, "spot": null, "spot": null, "simulation_environment": {})"), "duplicate field `spot`"},
        {config_text(R"(, "actors": [], "actors": [], "simulation_environment": {})"), "duplicate field `actors`"},
        {config_text(R"(, "common": {})"), "duplicate field `common`"},
        {R"({"version": "1.0.0", "common": {}, "simulation_environment": {}})",
         "data did not match any variant of untagged enum CommonConfig"},
        {R"(["1.0.0"])", "invalid type: sequence, expected struct ConfigVersion"},
    };
    for (Source s : kSources) {
        for (const ErrorCase& c : cases)
            EXPECT_EQ(unpositioned(s, c.text), worded(s, c.message)) << source_name(s) << ": " << c.text;
    }
}

TEST(Envelope, YamlKeysOfOtherKinds) {
    // The head has version and common, so only the added lines decide the outcome. A boolean key
    // is refused as a field identifier and an integer key at top level as an unexpected map key,
    // while the nested {seed: 3} reads.
    const std::string head = "version: 1.0.0\ncommon: {timestamp_start: 0, timestamp_end: 1, numeraire: USDC}\n";
    EXPECT_EQ(unpositioned(Source::Yaml, head + "simulation_environment: {}\ntrue: 1\n"),
              "invalid type: boolean `true`, expected field identifier");
    EXPECT_EQ(unpositioned(Source::Yaml, head + "simulation_environment: {}\n7: 1\n"), "unexpected map key");
    EXPECT_EQ(unpositioned(Source::Yaml, head + "simulation_environment: {seed: 3}\n"), "<ok>");
}

TEST(Envelope, DebugTextListsTheFieldsInOrder) {
    // The expected text lists each field in declaration order. Unset common parameters appear at
    // their defaults, and 0 and 86400 appear as instants one day apart.
    auto c = config_from_json(config_text(R"(, "simulation_environment": {"seed": 2})"));
    ASSERT_TRUE(c.ok()) << c.error().text();
    EXPECT_EQ(ombrelix::core::debug_string(*c),
              "Version100(ConfigVersion { common: Timestamp { timestamp_start: TimestampConfig(1970-01-01T00:00:00Z), "
              "timestamp_end: TimestampConfig(1970-01-02T00:00:00Z), common: CommonConfigParams { numeraire: "
              "TokenSymbol(SharedStr(\"USDC\")), block_step_metrics: None, collect_all_observables: None, "
              "use_arbitrageur: false, arbitrage_block_frequency: UInt64Config(0), mandatory_tokens: [], plot_output: "
              "false, save_metrics: false, gas_fee_ccy: None, gas_fee: AmountConfig(Normal(0)) } }, actors: [], "
              "simulation_or_backtest_environment: Simulation(SimulationEnv { seed: 2, tokens_info: {}, "
              "protocols_to_simulate: {} }), spot: None })");
}
