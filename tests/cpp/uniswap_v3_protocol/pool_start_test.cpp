// Pools built from their market values: the assembly of a historical pool from loaded data, and custom
// pools computed from an initial balance and a spot price.
#include <cmath>

#include <gtest/gtest.h>

#include "ombrelix/protocols/uniswap_v3/pool_assembly.hpp"
#include "ombrelix/protocols/uniswap_v3/pool_factory.hpp"
#include "pool_sources.hpp"
#include "protocol_fixture.hpp"

namespace ombrelix::protocols::testing {
namespace {

TEST(HistoricalPool, AssembledFromLoadedData) {
    // usdc_weth has fee 500, spacing 10, liquidity 1000, and a price 5 above tick 200's sqrt
    // price.
    const UniswapV3 pool = pool_from_loaded_data(protocol_id("pool_a"), usdc_weth(), kTime).value();
    const UniswapV3State& s = pool.initial_state;
    EXPECT_EQ(pool.fee, num::Uint<24>(500u));
    EXPECT_EQ(pool.tick_spacing, 10);
    EXPECT_EQ(pool.max_liquidity_per_tick.to_string(), "1917569901783203986719870431555990");
    // The price sits above tick 200's lower bound but below tick 201's, so the tick is 200.
    EXPECT_EQ(s.slot0.tick, 200);
    EXPECT_TRUE(s.slot0.unlocked);
    EXPECT_EQ(s.slot0.observation_cardinality, 1);
    EXPECT_EQ(s.slot0.observation_cardinality_next, 1);
    EXPECT_EQ(s.liquidity, u128("1000"));
    // A row without gross liquidity is an initialized tick without a bit.
    EXPECT_TRUE(s.ticks.get(-100).initialized);
    // -91 with spacing 10 compresses to -10 (tick -100). No bit is set at or below it in its word,
    // so the search stops at the word's lowest tick, -256 × 10 = -2560. This shows that row -100
    // sets no bit.
    EXPECT_EQ(s.tick_bitmap.next_initialized_tick_within_one_word(-91, 10, true).tick, -2560);
    // Searching right from 0 finds compressed 10, tick 100, the first row with gross liquidity.
    EXPECT_EQ(s.tick_bitmap.next_initialized_tick_within_one_word(0, 10, false).tick, 100);
    ASSERT_EQ(s.observations.size(), 1u);
    // The single observation is stamped with the time of the start block 100, not the load block
    // 99.
    EXPECT_EQ(s.observations.get(0).block_timestamp, std::uint32_t(kTime.timestamp_at(100)->seconds));
    EXPECT_TRUE(s.positions.empty());
    EXPECT_EQ(s.fee_growth_global_x128, (core::Pair<num::U256>{}));
}

TEST(HistoricalPool, TheLoadedTickStandsWhenThePriceIsOnItsUpperBoundary) {
    struct Case {
        num::U160 price;
        std::int32_t loaded;
        std::int32_t tick;
    };
    // In these cases the loaded tick is kept only when it is exactly one below the tick computed
    // from the price and the price lies on that tick's boundary. Otherwise the computed tick (200)
    // is used.
    for (const Case& c : {Case{price_at(200), 199, 199}, Case{price_at(200), 198, 200},
                          Case{price_at(200) + num::U160(1u), 199, 200}, Case{price_at(200), 200, 200}}) {
        LoadedPoolData data = usdc_weth();
        data.sqrt_price_x96 = c.price;
        data.tick = c.loaded;
        EXPECT_EQ(pool_from_loaded_data(protocol_id("pool_a"), data, kTime).value().initial_state.slot0.tick, c.tick)
            << c.loaded;
    }
}

TEST(HistoricalPool, Refusals) {
    struct Case {
        void (*change)(LoadedPoolData&);
        const char* error;
    };
    const Case cases[] = {
        {[](LoadedPoolData& d) { d.token0.reset(); }, "Protocol pool_a info has no token0 symbol"},
        {[](LoadedPoolData& d) { d.token1.reset(); }, "Protocol pool_a info has no token1 symbol"},
        {[](LoadedPoolData& d) { d.fee = 1u << 24; }, "Value is too large for Uint<24>"},
        {[](LoadedPoolData& d) { d.fee = 1000000; }, "Invalid pool: fee 1000000 >= 1000000"},
        {[](LoadedPoolData& d) { d.tick_spacing = 0; }, "Invalid pool: tick_spacing 0 < 1"},
        {[](LoadedPoolData& d) { d.ticks.push_back(row(887273, "1", 1)); }, "T"},
        {[](LoadedPoolData& d) { d.ticks.push_back(row(105, "1", 1)); },
         "Condition failed: `tick % tick_spacing == Signed::ZERO` (5 vs 0)"},
        {[](LoadedPoolData& d) { d.sqrt_price_x96 = num::U160(5u); }, "R"},
    };
    for (const Case& c : cases) {
        LoadedPoolData data = usdc_weth();
        c.change(data);
        const auto pool = pool_from_loaded_data(protocol_id("pool_a"), data, kTime);
        ASSERT_FALSE(pool.ok()) << c.error;
        EXPECT_EQ(pool.error().message(), c.error);
    }
    LoadedPoolData bad_symbol = usdc_weth();
    bad_symbol.token1 = "A/B";
    // A symbol that cannot be parsed is refused; only the failure is checked, not the message.
    EXPECT_FALSE(pool_from_loaded_data(protocol_id("pool_a"), bad_symbol, kTime).ok());
    // Block 2,000,000,000 lies in the 28th century: beyond 32-bit seconds.
    const auto late = pool_from_loaded_data(protocol_id("pool_a"), usdc_weth(),
                                            simulator::SimulationTime::make(2000000000, 2000000001));
    EXPECT_EQ(late.error().message(), "Uint conversion error: Value is too large for Uint<32>");
}

TEST(HistoricalPool, LoadedAtTheBlockBeforeTheStart) {
    // Without a history the load fails before any block is computed.
    EXPECT_EQ(load_historical_state(protocol_id("pool_a"), core::EthAddr{}, kTime, nullptr).error().message(),
              "Dalvorin client is unavailable");
    RecordedHistory history;
    history.data = usdc_weth();
    ASSERT_TRUE(load_historical_state(protocol_id("pool_a"), core::EthAddr{}, kTime, &history).ok());
    ASSERT_TRUE(
        load_historical_state(protocol_id("pool_a"), core::EthAddr{}, simulator::SimulationTime::make(0, 9), &history)
            .ok());
    // The start block 100 loads block 99, while a start at block 0 loads block 0 rather than going
    // below zero.
    EXPECT_EQ(history.blocks, (std::vector<std::uint64_t>{99, 0}));
}

TEST(CustomPool, FromABalanceAndASpotPrice) {
    KnownTokens tokens;
    const UniswapV3CustomState custom = weth_usdc("0.0005", "1000", BalanceUnit::Token1);
    // Both decimals are given, so the lookup is skipped.
    const auto decimals = custom_pool_decimals(custom, tokens).value();
    EXPECT_EQ(tokens.calls, 0);
    // The spot price 2000 is passed directly, so this gives the same liquidity and tick as the
    // factory test that reads it from the oracle.
    const UniswapV3 pool = custom_pool(protocol_id("pool_a"), custom, decimals, 2000.0, kTime).value();
    EXPECT_EQ(pool.fee, num::Uint<24>(500u));
    EXPECT_EQ(pool.tick_spacing, 1);
    EXPECT_EQ(pool.token_decimals, (core::Pair<std::uint8_t>{18, 6}));
    const UniswapV3State& s = pool.initial_state;
    EXPECT_EQ(s.liquidity.to_string(), "22360679774998");
    EXPECT_EQ(s.slot0.tick, -200312);
    EXPECT_EQ(s.slot0.sqrt_price_x96, price_at(-200312));
    // All the liquidity sits in one full-range position, with its ticks at -887272 and 887272: net
    // positive at the lower bound and negative at the upper.
    ASSERT_EQ(s.ticks.size(), 2u);
    EXPECT_EQ(s.ticks.get(-887272).liquidity_gross, s.liquidity);
    EXPECT_EQ(s.ticks.get(-887272).liquidity_net.to_string(), "22360679774998");
    EXPECT_EQ(s.ticks.get(887272).liquidity_net.to_string(), "-22360679774998");
    EXPECT_TRUE(s.ticks.get(887272).initialized);
}

TEST(CustomPool, DecimalsAreLookedUpUnlessBothAreGiven) {
    KnownTokens tokens;
    UniswapV3CustomState custom = weth_usdc("0.003", "1", BalanceUnit::Token0);
    custom.decimals1.reset();
    custom.decimals0 = 3;  // not used once a lookup is needed
    // With one decimal missing, both are looked up (two calls) and the given decimals0 is dropped.
    EXPECT_EQ(custom_pool_decimals(custom, tokens).value(), (core::Pair<std::uint8_t>{18, 6}));
    EXPECT_EQ(tokens.calls, 2);
    custom.symbol_token1 = token("XYZ");
    // An unknown symbol is refused with the symbol in the message.
    EXPECT_EQ(custom_pool_decimals(custom, tokens).error().message(), "Token XYZ not found");
}

TEST(CustomPool, FeeTiers) {
    struct Case {
        const char* tier;
        std::uint32_t fee;
    };
    // The fee is the tier times 10^6 (0.00005 gives 50), and the negative tier -0.1 gives 0
    // instead of an error.
    for (const Case& c : {Case{"0.0005", 500}, Case{"0.003", 3000}, Case{"0.00005", 50}, Case{"-0.1", 0}}) {
        const auto pool =
            custom_pool(protocol_id("p"), weth_usdc(c.tier, "1", BalanceUnit::Token0), {18, 6}, 2000.0, kTime);
        EXPECT_EQ(pool.value().fee, num::Uint<24>(c.fee)) << c.tier;
    }
}

TEST(CustomPool, Refusals) {
    struct Case {
        const char* tier;
        const char* amount;
        BalanceUnit unit;
        core::Pair<std::uint8_t> decimals;
        double spot;
        const char* error;
    };
    const Case cases[] = {
        {"0.003", "nan", BalanceUnit::Token0, {0, 0}, 1.0, "Invalid initial liquidity: NaN"},
        {"0.003", "-1.5", BalanceUnit::Token0, {0, 0}, 1.0, "Invalid initial liquidity: -1.5"},
        {"0.003", "1", BalanceUnit::Token1, {0, 0}, 0.0, "liquidity overflow"},                      // 1 / √0
        {"0.003", "2000000000000000000", BalanceUnit::Token0, {20, 20}, 1.0, "liquidity overflow"},  // 2e38
        {"0.003", "2000000000000", BalanceUnit::Token0, {20, 20}, 1.0, "LO"},  // 2e32: too much for one tick
        {"0.003", "0", BalanceUnit::Token0, {0, 0}, 0.0, "T"},                 // no price: the tick is -inf
        {"0.003", "1", BalanceUnit::Token0, {0, 0}, 1e-40, "T"},
        {"17", "1", BalanceUnit::Token0, {0, 0}, 1.0, "Value is too large for Uint<24>"},
        {"1", "1", BalanceUnit::Token0, {0, 0}, 1.0, "Invalid pool: fee 1000000 >= 1000000"},
    };
    // Each case must fail with exactly this message; these cases pass decimals and spot directly,
    // so no lookup or oracle is involved.
    for (const Case& c : cases) {
        const auto pool = custom_pool(protocol_id("p"), weth_usdc(c.tier, c.amount, c.unit), c.decimals, c.spot, kTime);
        ASSERT_FALSE(pool.ok()) << c.error;
        EXPECT_EQ(pool.error().message(), c.error);
    }
    // A zero balance at spot 1 gives zero liquidity, whereas the same balance at spot 0 is refused
    // above.
    const auto empty = custom_pool(protocol_id("p"), weth_usdc("0.003", "0", BalanceUnit::Token0), {0, 0}, 1.0, kTime);
    EXPECT_EQ(empty.value().initial_state.liquidity, num::U128());
    // 0.5 of token0 at price 1 with no decimals is a liquidity of 0.5, which becomes 1 and not 0.
    const auto rounded =
        custom_pool(protocol_id("p"), weth_usdc("0.003", "0.5", BalanceUnit::Token0), {0, 0}, 1.0, kTime);
    EXPECT_EQ(rounded.value().initial_state.liquidity, num::U128(1u));
}

}  // namespace
}  // namespace ombrelix::protocols::testing
