// The written forms of the collector's records and the reader's rules: optional label, unknown keys,
// duplicate and missing fields, short sequences, the kinds' texts; the metrics' error forms.
#include <string>

#include <gtest/gtest.h>

#include "ombrelix/record/record.hpp"
#include "ombrelix/uniswap_v3/math/math_error.hpp"
#include "ombrelix/uniswap_v3/metrics/uniswap_v3_metrics_collector_form.hpp"
#include "ombrelix/uniswap_v3/metrics/unknown_position.hpp"
#include "ombrelix/uniswap_v3/pool/pool_state_form.hpp"

namespace ombrelix::uniswap_v3 {
namespace {

// Body of a PositionMetrics record without its braces and without a label, so tests can put a
// label or unknown key in front and append a duplicate after. Integers are hex strings, and
// tokens_owed's second entry is 0x2.
const std::string kPositionMetrics =
    R"("tokens_owed":["0x1","0x2"],"fees_owed":["0x0","0x0"],"fee_growth_inside_last_x128":["0x0","0x0"],)"
    R"("liquidity":"0x0","tokens_collected":["0x0","0x0"],"fees_collected":["0x0","0x0"],"il_open_positions":[],)"
    R"("abs_pl_num":0.0,"price_range":[0.5,2.0],"sqrt_price_range":[0.7,1.4],"initial_sqrt_price":1.0,)"
    R"("current_unscaled_lvr":0.0,"lvr":{"active_liquidity":0.0,"last_delta":0.0,"lvr":0.0},)"
    R"("last_lvr_update":"2015-07-30T15:26:13Z")";

// Gives "read" on success, otherwise the reader's message.
std::string read_failure(const Result<PositionMetrics, record::ReadError>& r) {
    return r.ok() ? std::string("read") : r.error().message;
}

TEST(MetricsRecords, AbsentAndNullLabelsReadAsNone) {
    // A missing label and an explicit null both read as none. Writing always puts "label":null
    // first, which rfind at position 0 checks as a prefix.
    for (const std::string& text : {"{" + kPositionMetrics + "}", R"({"label":null,)" + kPositionMetrics + "}"}) {
        const auto m = record::from_json<PositionMetrics>(text);
        ASSERT_TRUE(m.ok()) << m.error().message;
        EXPECT_EQ(m->label, std::nullopt);
        EXPECT_EQ(m->tokens_owed.second, U128(2));
        EXPECT_EQ(record::to_json(*m).value().rfind(R"({"label":null,)", 0), 0u);
    }
}

TEST(MetricsRecords, UnknownKeysAreSkipped) {
    // The unknown key and its nested value are skipped whole, and the fields after them are still
    // read.
    const auto m = record::from_json<PositionMetrics>(R"({"comment":{"any":[1,"x"]},)" + kPositionMetrics + "}");
    ASSERT_TRUE(m.ok()) << m.error().message;
    EXPECT_EQ(m->price_range.second, 2.0);
}

TEST(MetricsRecords, MalformedRecordsFailNamingTheField) {
    // A second "lvr" key appended after the first is refused as a duplicate, not taken as an
    // overwrite.
    EXPECT_NE(
        read_failure(record::from_json<PositionMetrics>(
                         "{" + kPositionMetrics + R"(,"lvr":{"active_liquidity":0.0,"last_delta":0.0,"lvr":0.0}})"))
            .find("duplicate field `lvr`"),
        std::string::npos);
    const auto lvr = record::from_json<ProtocolLvr>(
        R"({"last_block":1,"last_price":1.0,"last_price_before":1.0,"current_vol_delta":0.0})");
    ASSERT_FALSE(lvr.ok());
    EXPECT_NE(lvr.error().message.find("missing field `volatility`"), std::string::npos);
    // A TickRange is written as a two-element array, so a one-element array fails on its length.
    const auto range = record::from_json<TickRange>("[-60]");
    ASSERT_FALSE(range.ok());
    EXPECT_NE(range.error().message.find("invalid length 1, expected struct TickRange with 2 elements"),
              std::string::npos)
        << range.error().message;
}

// The fee 3000 is written as hex "0xbb8", the signed tick as a decimal string, and decimals as
// plain numbers. The tick map is written with -60 first even though it was given second, and a
// liquidity left at its default is written as "0x0".
TEST(MetricsRecords, KindsAreWrittenInTheirTextForms) {
    UniswapV3MetricsCollector c;
    c.fee = 3000;
    c.last_tick = -887272;
    c.tokens = {core::SharedStr("USDC"), core::SharedStr("WETH")};
    c.token_decimals = {6, 18};
    c.ticks_liquidity_net = {{60, I128(5)}, {-60, I128(-5)}};
    const std::string json = record::to_json(c).value();
    for (const char* part :
         {R"("fee":"0xbb8")", R"("last_tick":"-887272")", R"("tokens":["USDC","WETH"])", R"("token_decimals":[6,18])",
          R"("last_liquidity":"0x0")", R"("ticks_liquidity_net":{"-60":"-5","60":"5"})"}) {
        EXPECT_NE(json.find(part), std::string::npos) << part << " in " << json;
    }
    // The written text reads back into a collector equal to the one written.
    EXPECT_EQ(record::from_json<UniswapV3MetricsCollector>(json).value(), c);
    // A zero fee is still written, as "0x0".
    c.fee = 0;
    EXPECT_NE(record::to_json(c).value().find(R"("fee":"0x0")"), std::string::npos);
}

TEST(MetricsRecords, TokensReadAsTokenSymbols) {
    UniswapV3MetricsCollector c;
    c.tokens = {core::SharedStr("USDC"), core::SharedStr("WETH")};
    const std::string json = record::to_json(c).value();
    // Each token symbol must be nonempty and contain no slash. Both "a/b" and "" are refused with
    // the same pattern message.
    const std::string kPattern = "[0]: does not match pattern /^[^/]+$/\n";
    for (const char* tokens : {R"(["a/b","X"])", R"(["X",""])"}) {
        std::string bad = json;
        // Swaps the written tokens array for the bad one inside otherwise valid text.
        bad.replace(bad.find(R"(["USDC","WETH"])"), std::string_view(R"(["USDC","WETH"])").size(), tokens);
        const auto read = record::from_json<UniswapV3MetricsCollector>(bad);
        ASSERT_FALSE(read.ok()) << tokens;
        EXPECT_EQ(read.error().message, kPattern) << tokens;
    }
}

// Fractions are written in groups of three digits: 0 ns gives none, 500000000 ns gives ".500"
// rather than ".5", and 1000 ns gives ".000001".
TEST(MetricsRecords, LastLvrUpdateKeepsTheFewestExactFractionDigits) {
    const struct {
        std::uint32_t nanos;
        const char* text;
    } cases[] = {
        {0, "2015-07-30T15:26:13Z"}, {500'000'000, "2015-07-30T15:26:13.500Z"}, {1'000, "2015-07-30T15:26:13.000001Z"}};
    for (const auto& c : cases) {
        PositionMetrics m;
        // The seconds stay fixed and only the nanoseconds vary.
        m.last_lvr_update = record::UtcDateTime{1438269973, c.nanos};
        const std::string json = record::to_json(m).value();
        EXPECT_NE(json.find(std::string(R"("last_lvr_update":")") + c.text + "\""), std::string::npos) << json;
        // Each form reads back to an equal record.
        EXPECT_EQ(record::from_json<PositionMetrics>(json).value(), m);
    }
}

// An UnknownPosition turned into an error keeps its label, which can be reached again by asking
// for the source by type.
TEST(MetricsErrors, DisplayAndDebugForms) {
    const UnknownPosition unknown{core::SharedStr("p9")};
    EXPECT_EQ(unknown.text(), "Unknown Position p9");
    EXPECT_EQ(unknown.debug_text(), R"(UnknownPosition { label: "p9" })");
    EXPECT_EQ(unknown.into_error().source<UnknownPosition>()->label, core::SharedStr("p9"));
    EXPECT_EQ(std::string(debug_text(LiquidityMathError::LiquidityUnderflow)), "LiquidityUnderflow");
    EXPECT_EQ(std::string(text(LiquidityMathError::LiquidityOverflow)), "LA");
    EXPECT_EQ(MathError::failed("x").debug_text(), R"(Custom("x"))");
    // An empty condition still gets the message prefix.
    EXPECT_EQ(MathError::failed("").text(), "failed condition: ");
}

}  // namespace
}  // namespace ombrelix::uniswap_v3
