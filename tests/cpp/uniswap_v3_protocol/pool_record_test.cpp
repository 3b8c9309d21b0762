// The pool's protocol object: its written forms, its checks when read, its copies and new states, and its
// tagged form among the simulator's protocols.
#include <algorithm>

#include <gtest/gtest.h>

#include "ombrelix/protocols/uniswap_v3/pool_assembly.hpp"
#include "ombrelix/record/json_reader.hpp"
#include "ombrelix/record/json_writer.hpp"
#include "ombrelix/simulator/open_families.hpp"
#include "protocol_fixture.hpp"

namespace ombrelix::protocols::testing {
namespace {

// Serializes through the same record_write that the protocol uses, so the tests compare against
// the real written form.
std::string json_of(const UniswapV3& pool) {
    std::string out;
    record::JsonWriter w(out);
    record_write(w, pool);
    return out;
}

// True when the byte sequence appears anywhere, in order, inside the packed form.
bool contains(const record::Bytes& bytes, std::initializer_list<std::uint8_t> part) {
    return std::search(bytes.begin(), bytes.end(), part.begin(), part.end()) != bytes.end();
}

// A pool assembled with the given spacing.
UniswapV3 pool_with_spacing(std::int32_t spacing) {
    // Only the spacing varies. The pool starts at sqrt price Q96 (a price of 1) with no liquidity
    // or ticks, so max_liquidity_per_tick depends on the spacing alone.
    return add_liquidity_positions(PoolStart{.id = protocol_id("pool_a"),
                                             .tokens = {token("USDC"), token("WETH")},
                                             .decimals = {6, 18},
                                             .fee = num::Uint<24>(3000u),
                                             .tick_spacing = spacing,
                                             .sqrt_price_x96 = uniswap_v3::Q96.truncate<160>(),
                                             .liquidity = {},
                                             .loaded_tick = std::nullopt,
                                             .ticks = {},
                                             .start_time = {1438269973, 0},
                                             .start_block = 0})
        .value();
}

// Wider spacing leaves fewer usable ticks, so each tick may hold more: the spacing-60 value is
// about 60 times the spacing-1 value.
TEST(PoolRecord, MaxLiquidityPerTickFollowsTheSpacing) {
    EXPECT_EQ(pool_with_spacing(1).max_liquidity_per_tick.to_string(), "191757530477355301479181766273477");
    EXPECT_EQ(pool_with_spacing(10).max_liquidity_per_tick.to_string(), "1917569901783203986719870431555990");
    EXPECT_EQ(pool_with_spacing(60).max_liquidity_per_tick.to_string(), "11505743598341114571880798222544994");
}

TEST(PoolRecord, WrittenForms) {
    UniswapV3 pool = test_pool();
    pool.tick_spacing = 10;
    const std::string json = json_of(pool);
    // The fee is written as hex text ("0xbb8" is 3000), while the spacing is written as decimal
    // text.
    EXPECT_TRUE(json.starts_with(R"({"id":"pool_a","token":["USDC","WETH"],"token_decimals":[6,18],"fee":"0xbb8",)"
                                 R"("tick_spacing":"10","max_liquidity_per_tick":"0x)"))
        << json;
    const record::Bytes packed = record::to_msgpack(pool);
    EXPECT_TRUE(contains(packed, {0xc4, 0x03, 0x00, 0x0b, 0xb8}));  // the fee: 3 bytes
    EXPECT_TRUE(contains(packed, {0xa2, '1', '0'}));                // the spacing: a text
    // Both the packed and the JSON forms must read back equal to the original pool, with spacing
    // 10 included.
    EXPECT_EQ(record::from_msgpack<UniswapV3>(packed).value(), pool);
    EXPECT_EQ(record::from_json<UniswapV3>(json).value(), pool);
}

TEST(PoolRecord, ReadingRefusals) {
    const std::string json = json_of(test_pool());
    // The object's fields without the outer braces, so that an extra field can be added before the
    // closing brace.
    const std::string fields = json.substr(1, json.size() - 2);
    // Skips the 16 characters of "initial_state": and keeps everything up to the end. Because this
    // is the last field, the text ends with the outer closing brace, so the cases below form
    // complete objects.
    const std::string state = json.substr(json.find(R"("initial_state":)") + 16);
    struct Case {
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {"{" + fields + R"(,"comment":"kept out"})", ""},
        {R"({"id":"pool_a","token_decimals":[6,18],"tick_spacing":"60"})", "missing field `token`"},
        {R"(["pool_a",["USDC","WETH"],[6,18],"0xbb8","60","0x1"])",
         "invalid length 6, expected struct UniswapV3 with 7 elements"},
        {R"({"id":"pool_a","token":["USDC","WETH"],"token_decimals":[6,18],"fee":"0xf4240","tick_spacing":"60",)"
         R"("max_liquidity_per_tick":"0x1","initial_state":)" +
             state,
         "Invalid pool: fee 1000000 >= 1000000"},
        {R"({"id":"pool_a","token":["USDC","WETH"],"token_decimals":[6,18],"fee":"0xbb8","tick_spacing":"0",)"
         R"("max_liquidity_per_tick":"0x1","initial_state":)" +
             state,
         "Invalid pool: tick_spacing 0 < 1"},
        {R"({"id":"pool_a","token":["USDC","WETH"],"token_decimals":[6,18],"fee":"0xbb8","tick_spacing":"16384",)"
         R"("max_liquidity_per_tick":"0x1","initial_state":)" +
             state,
         "Invalid pool: tick_spacing 16384 > 16383"},
    };
    // Refusals are matched by prefix, because the reader may add position details after the
    // message.
    for (const Case& c : cases) {
        const auto read = record::from_json<UniswapV3>(c.text);
        if (c.error.empty()) {
            EXPECT_TRUE(read.ok()) << read.error().text();
        } else {
            ASSERT_FALSE(read.ok()) << c.text;
            EXPECT_TRUE(read.error().text().starts_with(c.error)) << read.error().text();
        }
    }
    // create() runs the same checks as reading, and a valid pool comes back unchanged.
    EXPECT_EQ(UniswapV3Native::create(test_pool()).value()->pool(), test_pool());
    UniswapV3 wide = test_pool();
    wide.tick_spacing = 0;
    EXPECT_EQ(UniswapV3Native::create(wide).error().message(), "Invalid pool: tick_spacing 0 < 1");
}

// Each case changes one pool field (or the collector's own field) so that the pool and its metrics
// collector disagree, and the message names both values.
TEST(PoolRecord, AMetricsCollectorThatDisagreesWithThePoolIsRefused) {
    struct Case {
        void (*change)(UniswapV3&);
        std::string message;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {[](UniswapV3& p) { p.initial_state.metrics_collector.tick_spacing = 0; },
         "Invalid pool: initial_state.metrics_collector.tick_spacing is 0, the pool's tick_spacing is 60"},
        {[](UniswapV3& p) { p.initial_state.metrics_collector.fee = 500; },
         "Invalid pool: initial_state.metrics_collector.fee is 500, the pool's fee is 3000"},
        {[](UniswapV3& p) { p.token = {token("WETH"), token("USDC")}; },
         "Invalid pool: initial_state.metrics_collector.tokens is (USDC, WETH), the pool's token is (WETH, USDC)"},
        {[](UniswapV3& p) { p.token_decimals = {18, 6}; },
         "Invalid pool: initial_state.metrics_collector.token_decimals is (6, 18), the pool's token_decimals is (18, 6)"},
        {[](UniswapV3& p) { p.id = protocol_id("pool_b"); },
         "Invalid pool: initial_state.metrics_collector.id is pool_a, the pool's id is pool_b"},
    };
    // clang-format on
    for (const Case& c : cases) {
        UniswapV3 pool = test_pool();
        c.change(pool);
        const auto created = UniswapV3Native::create(pool);
        ASSERT_FALSE(created.ok()) << c.message;
        EXPECT_EQ(created.error().message(), c.message);
    }
    // A saved pool goes through the same check when read.
    UniswapV3 unassembled = test_pool();
    unassembled.initial_state.metrics_collector.tick_spacing = 0;
    // Wraps the pool in a single-key object named after its type tag, which is the form
    // TaggedProtocol reads.
    const std::string saved = R"({"UniswapV3Native":)" + json_of(unassembled) + "}";
    record::JsonTextReader reader(saved);
    std::unique_ptr<simulator::Protocol> back;
    const auto read = simulator::TaggedProtocol::read(reader, back);
    ASSERT_FALSE(read.ok());
    EXPECT_TRUE(read.error().text().starts_with(
        "Invalid pool: initial_state.metrics_collector.tick_spacing is 0, the pool's tick_spacing is 60"))
        << read.error().text();
}

// Each new_state() starts from the pool's initial state, and changing one state must leave the
// other state and the pool itself untouched.
TEST(PoolRecord, NewStatesAndCopiesAreIndependent) {
    const auto protocol = UniswapV3Native::create(test_pool()).value();
    auto first = protocol->new_state();
    auto second = protocol->new_state();
    auto& changed = dynamic_cast<simulator::ProtocolStateOf<UniswapV3State>&>(*first).state_for_recording();
    // Writes through state_for_recording(), the mutable accessor, to prove that the states do not
    // share storage.
    changed.liquidity = u128("5");
    changed.ticks[60].initialized = true;
    EXPECT_EQ(dynamic_cast<const simulator::ProtocolStateOf<UniswapV3State>&>(*second).state(),
              protocol->pool().initial_state);
    EXPECT_EQ(protocol->pool().initial_state, test_pool().initial_state);

    // A clone compares equal to the original.
    const auto copy = protocol->clone();
    const auto& copied = dynamic_cast<const UniswapV3Native&>(*copy).pool();
    EXPECT_EQ(copied, protocol->pool());
    // The texts are shared, not duplicated.
    EXPECT_EQ(copied.id.text().data(), protocol->pool().id.text().data());
    EXPECT_EQ(copied.token.second.text().data(), protocol->pool().token.second.text().data());
}

TEST(PoolRecord, TaggedAmongTheProtocols) {
    UniswapV3State state = uniswap_v3::testing::fresh_pool();
    // A tick with gross liquidity makes the round trip cover a non-empty tick map.
    state.ticks[-60].liquidity_gross = u128("7");
    const std::unique_ptr<simulator::Protocol> protocol = UniswapV3Native::create(test_pool("pool_a", state)).value();
    std::string written;
    record::JsonWriter writer(written);
    simulator::TaggedProtocol::write(writer, protocol);
    // The writer puts the type tag as the single key around the pool's own fields.
    ASSERT_TRUE(written.starts_with(R"({"UniswapV3Native":{"id":"pool_a",)")) << written;
    record::JsonTextReader reader(written);
    std::unique_ptr<simulator::Protocol> back;
    ASSERT_TRUE(simulator::TaggedProtocol::read(reader, back).ok());
    EXPECT_EQ(back->type_tag(), "UniswapV3Native");
    EXPECT_EQ(dynamic_cast<const UniswapV3Native&>(*back).pool(), test_pool("pool_a", state));
    // Debug text is compared after the round trip, and its prefix shows the exact field order and
    // numbers.
    EXPECT_EQ(back->debug_text(), protocol->debug_text());
    EXPECT_TRUE(back->debug_text().starts_with(
        "UniswapV3 { id: Identifier(Identifier(SharedStr(\"pool_a\"))), token: Pair(TokenSymbol(SharedStr(\"USDC\")), "
        "TokenSymbol(SharedStr(\"WETH\"))), token_decimals: Pair(6, 18), fee: 3000, tick_spacing: 60, "
        "max_liquidity_per_tick: 11505743598341114571880798222544994, initial_state: UniswapV3State {"))
        << back->debug_text();
}

TEST(PoolRecord, ARequestFromFreeFormArguments) {
    const auto protocol = UniswapV3Native::create(test_pool()).value();
    const auto build = [&](const char* json) {
        // The JSON is parsed into a free-form value first; build_tx_payload then picks the action
        // type from its "name".
        return protocol->build_tx_payload(core::SharedStr("alice"), core::EthAddr{},
                                          record::from_json<record::Value>(json).value());
    };
    // A raw swap is addressed to this pool's id with order 0.
    const auto raw = build(R"({"name":"raw_swap","args":{"zero_for_one":true,"amount_specified":"5"}})").value();
    EXPECT_EQ(raw.protocol, protocol_id("pool_a"));
    EXPECT_EQ(raw.order, 0.0);
    EXPECT_EQ(raw.payload->type_tag(), "RawUniswapV3Action");
    // "swap" resolves to a different action type than "raw_swap".
    EXPECT_EQ(build(R"({"name":"swap","args":{"amount0_in":"1"}})").value().payload->type_tag(), "PyUniswapV3Action");
    // A name that matches neither form is refused with the untagged-enum error.
    EXPECT_EQ(build(R"({"name":"deposit","args":{}})").error().message(),
              "data did not match any variant of untagged enum UserOrRaw");
}

}  // namespace
}  // namespace ombrelix::protocols::testing
