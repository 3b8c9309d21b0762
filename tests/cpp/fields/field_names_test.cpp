// Field names through the registry: every built-in parser, the actor variables and a configured protocol,
// parsed, written back in canonical form and parsed again.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ombrelix/fields/global_field.hpp"
#include "ombrelix/fields/simulator_registry.hpp"
#include "ombrelix/fields/uniswap_v3_field.hpp"
#include "registry_fixture.hpp"

namespace ombrelix::fields {
namespace {

// The function-local static builds the fixture registry once, on first use, and every test in this
// file shares it. The tests only read it through const references, so one case cannot change
// another's registry.
const MetricRegistry& registry() {
    static const MetricRegistry r = testing::test_registry();
    return r;
}

// Round trip: parse the text, write the field's canonical name, and parse that name again. The
// second parse must give an equal field with an equal hash. Canonical names quote every option
// value and turn positional options into named ones: {WETH} becomes {token="WETH"}. When two named
// token options are given, the later one, WETH, remains. Built-in actor parsers write position
// before token with ", ", while the configured "cfg" protocol writes token then position with no
// space.
TEST(FieldNames, ParseWriteParseGivesTheSameField) {
    struct Case {
        std::string text;
        std::string canonical;
    };
    // upper_address is the same address in capitals. It parses, and its canonical name uses the
    // lowercase form.
    const std::string address = std::string(testing::kPoolAddress);
    const std::string upper_address = "0x5AAEB6053F3E94C9B9A09F33669435E7EF1BEAED";
    const std::vector<Case> cases{
        {"current_time", "current_time"},
        {"last_update", "last_update"},
        {"pool.dex_spot", "pool.dex_spot"},
        {"pool.total_volume:{token=\"WETH\"}", "pool.total_volume:{token=\"WETH\"}"},
        {"pool.total_volume:{WETH}", "pool.total_volume:{token=\"WETH\"}"},
        {"pool.total_fees", "pool.total_fees"},
        {"pool.total_fees:{token=USDC, token=WETH}", "pool.total_fees:{token=\"WETH\"}"},
        {"pool.tick_liquidity_net:{tick=-600}", "pool.tick_liquidity_net:{tick=\"-600\"}"},
        {"pool.tick_liquidity_net:{tick=\"\"}", "pool.tick_liquidity_net:{tick=\"\"}"},
        {"pool.current_tick", "pool.current_tick"},
        {"alice.pool.token_amount:{position=\"p1\", token=\"USDC\"}",
         "alice.pool.token_amount:{position=\"p1\", token=\"USDC\"}"},
        {"alice.pool.token_amount:{USDC, position=p1}", "alice.pool.token_amount:{position=\"p1\", token=\"USDC\"}"},
        {"alice.pool.token_amount:{WETH}", "alice.pool.token_amount:{token=\"WETH\"}"},
        {"alice.pool.liquidity:{position=\"\"}", "alice.pool.liquidity:{position=\"\"}"},
        {"alice.pool.fees_collected", "alice.pool.fees_collected"},
        {"bob.pool.fees_not_collected:{token=USDC}", "bob.pool.fees_not_collected:{token=\"USDC\"}"},
        {"alice.pool.in_range", "alice.pool.in_range"},
        {"common.market_spot:{pair=\"WETH/USDC\"}", "common.market_spot:{pair=\"WETH/USDC\"}"},
        {"common.market_spot:{\"USDC/WETH\"}", "common.market_spot:{pair=\"USDC/WETH\"}"},
        {"alice.all.wallet_holdings:{token=\"WETH\"}", "alice.all.wallet_holdings:{token=\"WETH\"}"},
        {"alice.all.wallet_holdings:{USDC}", "alice.all.wallet_holdings:{token=\"USDC\"}"},
        {"bob.all.total_holding", "bob.all.total_holding"},
        {"alice.all.pnl", "alice.all.pnl"},
        {"alice.variables.cash", "alice.variables.cash"},
        {upper_address + ".dex_spot", address + ".dex_spot"},
        {"alice." + address + ".net_position", "alice." + address + ".net_position"},
        {"cfg.total_volume:{USDC}", "cfg.total_volume:{token=\"USDC\"}"},
        {"cfg.total_fees", "cfg.total_fees"},
        {"alice.cfg.token_amount:{USDC, position=\"p1\"}", "alice.cfg.token_amount:{token=\"USDC\",position=\"p1\"}"},
    };
    // registry() returns the MetricRegistry, and .registry() reaches the registry inside it that
    // does the parsing and naming.
    const auto& reg = registry().registry();
    for (const auto& c : cases) {
        // SCOPED_TRACE adds the input text to any failure message, so a failing case can be
        // identified inside the loop.
        SCOPED_TRACE(c.text);
        auto field = SimulationField::parse(reg, c.text);
        // ASSERT stops the current case on failure and prints the error's full chain of message
        // and causes.
        ASSERT_TRUE(field.ok()) << field.error().full_chain();
        auto name = reg.metric_name(*field);
        ASSERT_TRUE(name.ok()) << name.error().full_chain();
        EXPECT_EQ(*name, c.canonical);
        auto again = SimulationField::parse(reg, *name);
        ASSERT_TRUE(again.ok()) << again.error().full_chain();
        // Both equality and hash are checked, because hashed containers need equal fields to have
        // equal hashes.
        EXPECT_EQ(*again, *field);
        EXPECT_EQ(again->hash(), field->hash());
    }
}

// Each case fixes both the message and the causes list. Errors raised by a field parser get the
// "Error parsing field: " prefix, and their own message becomes the first cause. Identifier syntax
// errors and unknown actors or protocols have no prefix and no causes. Field and actor names are
// case-sensitive, as the Dex_Spot, Current_Time and Alice cases show.
TEST(FieldNames, FailuresNameTheBadPart) {
    struct Case {
        std::string text;
        std::string message;
        std::vector<std::string> causes;
    };
    const std::vector<Case> cases{
        {"pool.market_spot:{pair=\"WETH/USDC\"}",
         "Error parsing field: Unknown field market_spot",
         {"Unknown field market_spot"}},
        {"a.b.c.d", "Invalid identifier a.b.c.d", {}},
        {"alice.pool.x.y:{b=1, \"z\"}", "Invalid identifier alice.pool.x.y:{\"z\", b=\"1\"}", {}},
        {"pool.total_volume",
         "Error parsing field: Missing named positional parameter token(0)",
         {"Missing named positional parameter token(0)"}},
        {"pool.total_holdings:{token=\"DAI\"}",
         "Error parsing field: Error in option token:",
         {"Error in option token:", "Symbol DAI is not allowed here"}},
        {"cfg.total_volume:{token=\"DAI\"}",
         "Error parsing field: Symbol DAI is not allowed here",
         {"Symbol DAI is not allowed here"}},
        {"common.market_spot:{pair=\"WETH/WETH\"}",
         "Error parsing field: Error in option pair:",
         {"Error in option pair:", "Tokens in token pair WETH/WETH cannot be the same"}},
        {"common.market_spot:{pair=\"WETH/DAI\"}",
         "Error parsing field: Error in option pair:",
         {"Error in option pair:", "Symbol DAI is not allowed here"}},
        {"common.market_spot:{\"WETH/USDC\", \"DAI/USDC\"}",
         "Error parsing field: Unknown positional parameter 1: DAI/USDC",
         {"Unknown positional parameter 1: DAI/USDC"}},
        {"common.market_spot:{pair=\"WETH/USDC\", zeta=1, alpha=2}",
         "Error parsing field: Unknown named parameter alpha: 2",
         {"Unknown named parameter alpha: 2"}},
        {"common.market_spot",
         "Error parsing field: Missing named positional parameter pair(0)",
         {"Missing named positional parameter pair(0)"}},
        {"pool.dex_spot:{foo=1}",
         "Error parsing field: Unknown named parameter foo: 1",
         {"Unknown named parameter foo: 1"}},
        {"pool.liquidity:{x}",
         "Error parsing field: Unknown positional parameter 0: x",
         {"Unknown positional parameter 0: x"}},
        {"pool.total_fees:{WETH, x}",
         "Error parsing field: Unknown positional parameter 1: x",
         {"Unknown positional parameter 1: x"}},
        {"pool.total_volume:{\"USDC\", token=\"USDC\"}",
         "Error parsing field: Duplicate parameter token: USDC and USDC at position 0",
         {"Duplicate parameter token: USDC and USDC at position 0"}},
        {"pool.tick_liquidity_net:{\"-600\"}",
         "Error parsing field: Missing named parameter tick",
         {"Missing named parameter tick"}},
        {"pool.Dex_Spot", "Error parsing field: Unknown field Dex_Spot", {"Unknown field Dex_Spot"}},
        {"alice.pool.liquidity",
         "Error parsing field: Missing named parameter position",
         {"Missing named parameter position"}},
        {"alice.pool.total_fees:{token=WETH}",
         "Error parsing field: Unknown named parameter token: WETH",
         {"Unknown named parameter token: WETH"}},
        {"alice.pool.in_range:{p1}",
         "Error parsing field: Unknown positional parameter 0: p1",
         {"Unknown positional parameter 0: p1"}},
        {"alice.pool.dex_spot", "Error parsing field: Unknown field dex_spot", {"Unknown field dex_spot"}},
        {"alice.common.market_spot:{pair=\"WETH/USDC\"}",
         "Error parsing field: Unknown field market_spot",
         {"Unknown field market_spot"}},
        {"all.total_fees", "Error parsing field: Unknown field total_fees", {"Unknown field total_fees"}},
        {"alice.all.total_holdings",
         "Error parsing field: Unknown field total_holdings",
         {"Unknown field total_holdings"}},
        {"current_time:{x}",
         "Error parsing field: Unknown positional parameter 0: x",
         {"Unknown positional parameter 0: x"}},
        {"last_update:{x, a=1}", "Error parsing field: Unknown named parameter a: 1", {"Unknown named parameter a: 1"}},
        {"Current_Time", "Error parsing field: Unknown field Current_Time", {"Unknown field Current_Time"}},
        {"carol.nopool.x", "Unknown actor carol", {}},
        {"alice.nopool.x", "Unknown protocol nopool", {}},
        {"nopool.x", "Unknown protocol nopool", {}},
        {"bob.variables.cash",
         "Error parsing field: Actor bob doesn't possess variable cash",
         {"Actor bob doesn't possess variable cash"}},
        {"Alice.variables.cash", "Unknown actor Alice", {}},
        {"alice.variables.cash:{x=1}",
         "Error parsing field: Unknown named parameter x: 1",
         {"Unknown named parameter x: 1"}},
        {"alice.variables.cash:{y}",
         "Error parsing field: Unknown positional parameter 0: y",
         {"Unknown positional parameter 0: y"}},
        {"cfg.dex_spot_x", "Error parsing field: Invalid field dex_spot_x", {"Invalid field dex_spot_x"}},
        {"cfg.dex_spot:{X}",
         "Error parsing field: Unknown positional parameter 0: X",
         {"Unknown positional parameter 0: X"}},
        {"cfg.total_volume:{token=\"USDC\", foo=1, bar=2}",
         "Error parsing field: Unknown named parameter bar: 2",
         {"Unknown named parameter bar: 2"}},
        {"cfg.total_volume:{USDC, token=WETH}",
         "Error parsing field: Duplicate parameter token: WETH and USDC at position 0",
         {"Duplicate parameter token: WETH and USDC at position 0"}},
        {"cfg.total_volume",
         "Error parsing field: Missing named positional parameter token(0)",
         {"Missing named positional parameter token(0)"}},
        {"", "Syntax Error: error at 1:1: expected composed identifier", {}},
        // Bytes that are not UTF-8 in a quoted option: the field could not be stored and read back.
        {"alice.cfg.token_amount:{USDC, position=\"p\xff\"}",
         "Invalid metric syntax while parsing 'alice.cfg.token_amount:{USDC, position=\"p\xef\xbf\xbd\"}': "
         "invalid utf-8 sequence of 1 bytes from index 41",
         {}},
    };
    // The same registry serves the success cases, so failed parses must leave it usable.
    const auto& reg = registry().registry();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto field = SimulationField::parse(reg, c.text);
        // ASSERT_FALSE prevents reading error() from a result that holds a value.
        ASSERT_FALSE(field.ok());
        EXPECT_EQ(field.error().message(), c.message);
        EXPECT_EQ(field.error().causes(), c.causes);
    }
}

// parse_all stops at "pool.nothing", so "nopool.x" is never reported. It folds the metric text and
// the field error's message into one message, leaving causes empty.
TEST(FieldNames, ParseAllStopsAtTheFirstFailure) {
    const auto& reg = registry().registry();
    const std::vector<std::string> texts{"current_time", "pool.nothing", "nopool.x"};
    auto fields = reg.parse_all(texts);
    ASSERT_FALSE(fields.ok());
    EXPECT_EQ(fields.error().message(),
              "Failed to parse metric 'pool.nothing': Error parsing field: Unknown field nothing");
    EXPECT_TRUE(fields.error().causes().empty());

    // On success, parse_all gives one field for each text, in a container with size().
    auto ok = reg.parse_all(std::vector<std::string>{"current_time", "pool.dex_spot"});
    ASSERT_TRUE(ok.ok());
    EXPECT_EQ(ok->size(), 2u);
}

// metric_name checks stored fields against the registry again. WhitelistIndex 5 is beyond the
// fixture's two-token whitelist of USDC and WETH.
TEST(FieldNames, StoredFieldsOutsideTheRegistryFailWhenWritten) {
    const auto& reg = registry().registry();
    const SimulationField beyond(ProtocolField{
        DynField::make(FieldUniswapV3{FieldUniswapV3::Kind::TotalVolume, {WhitelistIndex{5}, std::nullopt}}),
        *core::IdentifierOrAddr::create("pool")});
    auto name = reg.metric_name(beyond);
    ASSERT_FALSE(name.ok());
    EXPECT_EQ(name.error().message(), "Token position 5 is outside the whitelist of 2 tokens");

    const SimulationField elsewhere(
        ProtocolField{DynField::make(GlobalField{}), *core::IdentifierOrAddr::create("other")});
    // "other" was never registered, so no parser can name the field.
    EXPECT_EQ(reg.metric_name(elsewhere).error().message(), "Unknown protocol other");

    // A field paired with the wrong entry: "all" has no protocol fields.
    const SimulationField on_all(ProtocolField{DynField::make(GlobalField{}), *core::IdentifierOrAddr::create("all")});
    // The "all" entry's parser has no field of this type, and the error names the field by its
    // type, GlobalField.
    EXPECT_EQ(reg.metric_name(on_all).error().message(), "Unknown field GlobalField");
    const SimulationField wrong_kind(
        ProtocolField{DynField::make(GlobalField{}), *core::IdentifierOrAddr::create("pool")});
    // "pool" exists, but its UniswapV3 parser finds a GlobalField instead of its own field type
    // and reports that mismatch.
    EXPECT_EQ(reg.metric_name(wrong_kind).error().message(), "Parser was switched during runtime");
}

}  // namespace
}  // namespace ombrelix::fields
