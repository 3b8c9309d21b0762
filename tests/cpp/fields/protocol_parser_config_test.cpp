/*
 * Checks how ProtocolParserConfig protocol descriptions are loaded and checked. The built-in
 * UniswapV3 and CompoundV2 descriptions are read through content(), and the test checks their
 * metric counts and chosen entries by index. Descriptions are then read from YAML and JSON through
 * record::from_yaml and record::from_json, and the test compares the deserialiser's exact error
 * messages for bad input. Last, it checks whitelist_from_config_value and build_config_parsers,
 * which turn component values into parsers.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ombrelix/fields/protocol_parser_config.hpp"
#include "ombrelix/record/record.hpp"
#include "ombrelix/record/yaml.hpp"

namespace ombrelix::fields {
namespace {

// The indexes (5, 2, 4, 13, 6) follow the order of metrics in the built-in descriptions, so
// reordering a description breaks these checks.
TEST(ProtocolParserConfig, BuiltInDescriptionsLoad) {
    const auto& uniswap = uniswap_v3_metric_config().content();
    EXPECT_EQ(uniswap.name, "UniswapV3");
    EXPECT_FALSE(uniswap.singleton.has_value());
    EXPECT_EQ(uniswap.components, std::vector{ConfigFieldComponentType::TokenWhitelist});
    ASSERT_EQ(uniswap.protocol_metrics.size(), 8u);
    ASSERT_EQ(uniswap.actor_metrics.size(), 14u);
    EXPECT_EQ(uniswap.protocol_metrics[5].symbol.text(), "total_fees");
    EXPECT_EQ(uniswap.protocol_metrics[5].parameters[0].type, ConfigFieldParameterType::OptionalToken);
    EXPECT_TRUE(uniswap.protocol_metrics[5].parameters[0].optional_name);
    // The doc text holds the non-ASCII "é", so the comparison also checks that UTF-8 text survives
    // loading.
    EXPECT_EQ(*uniswap.protocol_metrics[2].doc, "Total volume of swaps in the pool in units of the user numéraire");
    EXPECT_EQ(*uniswap.actor_metrics[4].doc,
              "Total fees collected or not by the position or the portfolio in units of the user numéraire");
    EXPECT_EQ(uniswap.actor_metrics[13].parameters[0].type, ConfigFieldParameterType::String);
    EXPECT_EQ(*uniswap.actor_metrics[6].name, "total fees collected");

    const auto& compound = compound_v2_metric_config().content();
    // The CompoundV2 singleton is an identifier rather than an address. UniswapV3 has no
    // singleton.
    EXPECT_EQ(compound.singleton->text(), "compound_v2");
    EXPECT_FALSE(compound.singleton->is_address());
    ASSERT_EQ(compound.protocol_metrics.size(), 12u);
    ASSERT_EQ(compound.actor_metrics.size(), 12u);
    // Every CompoundV2 protocol metric has exactly one parameter, named token, with optional_name
    // set.
    for (const auto& metric : compound.protocol_metrics) {
        ASSERT_EQ(metric.parameters.size(), 1u);
        EXPECT_EQ(metric.parameters[0].name.text(), "token");
        EXPECT_TRUE(metric.parameters[0].optional_name);
    }
    EXPECT_EQ(compound.actor_metrics[3].parameters.size(), 1u);
    EXPECT_TRUE(compound.actor_metrics[4].parameters.empty());
    EXPECT_EQ(compound.actor_metrics[11].symbol.text(), "total_fees");
}

TEST(ProtocolParserConfig, DefaultsAndChecks) {
    // In YAML, "singleton: ~" is null and "components:" with no value gives an empty list. The
    // version key is accepted. Absent metric lists default to empty.
    auto minimal = record::from_yaml<ProtocolParserConfig>("name: X\nsingleton: ~\ncomponents:\nversion: 3\n");
    ASSERT_TRUE(minimal.ok()) << minimal.error().text();
    EXPECT_FALSE(minimal->content().singleton.has_value());
    EXPECT_TRUE(minimal->content().components.empty());
    EXPECT_TRUE(minimal->content().protocol_metrics.empty());

    // JSON form. Here the singleton is a mixed-case address, and the parameter leaves out
    // optional_name, which defaults to false. The actor metric is written as a four-element array
    // whose first element, "n", becomes its name.
    auto metric = record::from_json<ProtocolParserConfig>(
        R"({"name":"X","singleton":"0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed","protocol_metrics":[{"symbol":"a",)"
        R"("parameters":[{"name":"t","type":"Option<Token>"}]}],"actor_metrics":[["n",null,"a",[]]]})");
    ASSERT_TRUE(metric.ok()) << metric.error().text();
    EXPECT_TRUE(metric->content().singleton->is_address());
    EXPECT_FALSE(metric->content().protocol_metrics[0].parameters[0].optional_name);
    EXPECT_EQ(*metric->content().actor_metrics[0].name, "n");

    struct Case {
        std::string yaml;
        std::string message;
    };
    // The same symbol may appear once among protocol metrics and once among actor metrics. Only a
    // repeat within one list fails.
    const std::string metric_a = "  - symbol: total_fees\n";
    // Type and component names are matched case-sensitively, so "option<token>" and
    // "Whitelist<token>" are rejected, and the message lists the accepted spellings. Symbols must
    // match the identifier pattern, and the singleton must be a 0x address with 40 hex digits.
    const std::vector<Case> cases{
        {"name: X\nprotocol_metrics:\n" + metric_a + "actor_metrics:\n" + metric_a, "ok"},
        {"name: X\nactor_metrics:\n" + metric_a + metric_a,
         "Encounter metric symbol `total_fees` multiple times, should be unique"},
        {"name: X\nprotocol_metrics:\n  - symbol: p\n  - symbol: p\nactor_metrics:\n" + metric_a + metric_a,
         "Encounter metric symbol `p` multiple times, should be unique"},
        {"name: X\nprotocol_metrics:\n  - symbol: a\n    parameters:\n      - name: t\n        type: option<token>\n",
         "unknown variant `option<token>`, expected one of `Token`, `Option<Token>`, `TokenPair`, `Option<TokenPair>`, "
         "`Identifier`, `Option<Identifier>`, `IdentifierOrAddress`, `Option<IdentifierOrAddress>`, `Address`, "
         "`Option<Address>`, `String`, `Option<String>`"},
        {"name: X\ncomponents: [Whitelist<token>]\n",
         "unknown variant `Whitelist<token>`, expected `Whitelist<Token>`"},
        {"singleton: a\n", "missing field `name`"},
        {"name: X\nprotocol_metrics:\n  - doc: d\n", "missing field `symbol`"},
        {"name: X\nprotocol_metrics:\n  - symbol: a\n    parameters:\n      - type: Token\n", "missing field `name`"},
        {"name: X\nprotocol_metrics:\n  - symbol: 1a\n", "[0]: does not match pattern /^[a-zA-Z_][a-zA-Z0-9_]*$/\n"},
        {"name: X\nsingleton: 0x12\n", "The address 0x12 should be a valid crypto address (^0x[0-9a-fA-F]{40}$)"},
        {"name: X\n---\nname: Y\n", "deserializing from YAML containing more than one document is not supported"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.yaml);
        auto config = record::from_yaml<ProtocolParserConfig>(c.yaml);
        // "ok" stands in for success, so one table covers both outcomes. message is a data member
        // of the record error, not a method.
        EXPECT_EQ(config.ok() ? "ok" : config.error().message, c.message);
    }
    // A key repeated in a JSON object is rejected rather than overwritten, and text after the
    // closing brace makes the parse fail.
    EXPECT_EQ(record::from_json<ProtocolParserConfig>(R"({"name":"X","name":"Y"})").error().message,
              "duplicate field `name`");
    EXPECT_FALSE(record::from_json<ProtocolParserConfig>(R"({"name":"X"} x)").ok());
}

TEST(ProtocolParserConfig, WhitelistComponentValues) {
    using record::Value;
    // Returns "ok" or the full chain. The chain starts with "Expected Token array" and then gives
    // the deserialiser's reason.
    const auto error = [](const Value& v) {
        auto whitelist = whitelist_from_config_value(v);
        return whitelist.ok() ? "ok" : whitelist.error().full_chain();
    };
    EXPECT_EQ(error(Value::str("USDC")), "Expected Token array: invalid type: string \"USDC\", expected a sequence");
    EXPECT_EQ(error(Value::seq({Value::u64(1)})), "Expected Token array: invalid type: integer `1`, expected a string");
    // Token symbols may not contain "/", which separates a token pair.
    EXPECT_EQ(error(Value::seq({Value::str("a/b")})), "Expected Token array: [0]: does not match pattern /^[^/]+$/\n");
    // Duplicate symbols are merged: USDC, WETH, USDC gives two entries.
    auto repeated =
        whitelist_from_config_value(Value::seq({Value::str("USDC"), Value::str("WETH"), Value::str("USDC")}));
    ASSERT_TRUE(repeated.ok());
    EXPECT_EQ(repeated->size(), 2u);

    // Components beyond the values given are not built; the build fails on the first bad value.
    auto bare = build_config_parsers(uniswap_v3_metric_config(), {});
    ASSERT_TRUE(bare.ok());
    EXPECT_EQ(bare->first.whitelist(), nullptr);
    const std::vector<Value> bad{Value::str("USDC")};
    // message() holds only "Expected Token array"; the deserialiser's reason appears only in the
    // full chain.
    EXPECT_EQ(build_config_parsers(uniswap_v3_metric_config(), bad).error().message(), "Expected Token array");
}

}  // namespace
}  // namespace ombrelix::fields
