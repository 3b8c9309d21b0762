/*
 * Tests TicksMap: what update writes when a tick is first initialized, flips, the update errors
 * that leave map and log unchanged, cross, fee growth inside a range, the liquidity cap per tick,
 * and building from initial ticks. Updates and crosses go through a Checkpoint ref. Reads and the
 * direct edits that set up error cases use the map itself.
 */
#include <gtest/gtest.h>

#include "ombrelix/uniswap_v3/pool/ticks_map.hpp"
#include "pool_fixture.hpp"

namespace ombrelix::uniswap_v3 {
namespace {

using ChangeLog = testing::Checkpoint<TicksMap>;

// Fee growth (15, 25), seconds per liquidity 7, tick cumulative -3 and time 1000, in the order the
// first test checks them.
const GlobalAccumulators kGlobals{{U256(15u), U256(25u)}, U160(7u), num::I56(-3), 1000};

// update takes the tick, the current tick, the liquidity delta, the globals, an upper-bound flag
// and the per-tick maximum, and returns whether the tick flipped. Tick 0 at current tick 0 counts
// as at or below, so it copies every global.
TEST(TicksMap, FirstUpdateTakesTheGlobalsOnlyAtOrBelowTheCurrentTick) {
    TicksMap ticks;
    ChangeLog log;
    auto ref = log.ref(ticks);
    EXPECT_TRUE(*ref.update(0, 0, I128(100), kGlobals, false, U128::max()));
    const Tick& at = ticks.get(0);
    EXPECT_EQ(at.liquidity_gross, U128(100u));
    EXPECT_EQ(at.fee_growth_outside_x128, kGlobals.fee_growth_global_x128);
    EXPECT_EQ(at.seconds_per_liquidity_outside_x128, U160(7u));
    EXPECT_EQ(at.tick_cumulative_outside, num::I56(-3));
    EXPECT_EQ(at.seconds_outside, 1000u);
    EXPECT_TRUE(at.initialized);

    // Tick 60 lies above the current tick, so its outside values start at zero. As an upper bound,
    // its net liquidity is the delta negated.
    EXPECT_TRUE(*ref.update(60, 0, I128(100), kGlobals, true, U128::max()));
    EXPECT_EQ(ticks.get(60).fee_growth_outside_x128, (core::Pair<U256>{}));
    EXPECT_EQ(ticks.get(60).liquidity_net, I128(-100));
    EXPECT_EQ(ticks.get(0).liquidity_net, I128(100));
}

// Taking gross liquidity back to zero reports a flip, but the entry stays in the map, still marked
// initialized.
TEST(TicksMap, RemovingAllLiquidityFlipsButKeepsTheEntry) {
    TicksMap ticks;
    ChangeLog log;
    auto ref = log.ref(ticks);
    ASSERT_TRUE(ref.update(0, 0, I128(100), kGlobals, false, U128::max()).ok());
    EXPECT_TRUE(*ref.update(0, 0, I128(-100), kGlobals, false, U128::max()));
    EXPECT_EQ(ticks.get(0).liquidity_gross, U128());
    EXPECT_TRUE(ticks.get(0).initialized);
    EXPECT_EQ(ticks.size(), 1u);
}

TEST(TicksMap, UpdateFailuresChangeNothing) {
    TicksMap ticks;
    ChangeLog log;
    auto ref = log.ref(ticks);
    // Reaching the maximum exactly is allowed; one more fails with "LO".
    EXPECT_TRUE(ref.update(0, 0, I128(100), kGlobals, false, U128(100u)).ok());  // equal to the maximum
    const TicksMap before = ticks;
    const std::size_t records = log.size();
    EXPECT_EQ(ref.update(0, 0, I128(1), kGlobals, false, U128(100u)).error().text(), "LO");
    EXPECT_EQ(ref.update(0, 0, I128(-101), kGlobals, false, U128::max()).error().text(), "LS");
    // Gross liquidity is set to the U128 maximum directly so that adding 1 overflows with "LA".
    // The entry is erased afterwards so the map can be compared with the snapshot.
    ticks[5].liquidity_gross = U128::max();
    EXPECT_EQ(ref.update(5, 0, I128(1), kGlobals, false, U128::max()).error().text(), "LA");
    ticks.erase(5);
    EXPECT_EQ(ticks, before);
    EXPECT_EQ(log.size(), records);
}

// cross replaces each outside value with the global minus it: fee growth (40-15, 90-25) = (25, 65)
// and seconds 1300-1000 = 300. It returns the tick's net liquidity. Crossing again with the same
// globals subtracts back to the original values.
TEST(TicksMap, CrossingTwiceRestoresTheOutsideValues) {
    TicksMap ticks;
    ChangeLog log;
    auto ref = log.ref(ticks);
    ASSERT_TRUE(ref.update(0, 0, I128(100), kGlobals, false, U128::max()).ok());
    const Tick before = ticks.get(0);
    const GlobalAccumulators later{{U256(40u), U256(90u)}, U160(9u), num::I56(11), 1300};
    EXPECT_EQ(ref.cross(0, later), I128(100));
    EXPECT_EQ(ticks.get(0).fee_growth_outside_x128, (core::Pair<U256>{U256(25u), U256(65u)}));
    EXPECT_EQ(ticks.get(0).seconds_outside, 300u);
    EXPECT_EQ(ref.cross(0, later), I128(100));
    EXPECT_EQ(ticks.get(0), before);
}

TEST(TicksMap, FeeGrowthInside) {
    TicksMap ticks;
    ticks[-60].fee_growth_outside_x128 = {U256(10u), U256(1u)};
    ticks[60].fee_growth_outside_x128 = {U256(20u), U256(2u)};
    const core::Pair<U256> global{U256(100u), U256(10u)};
    struct Case {
        std::int32_t current;
        core::Pair<U256> inside;
    };
    // Subtraction is modulo 2^256, so 10 - 20 wraps to -10 as an unsigned value.
    const Case cases[] = {
        {0, {U256(70u), U256(7u)}},      // inside: global - lower - upper
        {-60, {U256(70u), U256(7u)}},    // at the lower tick: the lower tick counts as below the price
        {-61, {-U256(10u), -U256(1u)}},  // below: lower outside - upper outside, wrapping
        {60, {U256(10u), U256(1u)}},     // at the upper tick: upper outside - lower outside
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ticks.get_fee_growth_inside(-60, 60, c.current, global), c.inside) << c.current;
    }
}

// A wider spacing leaves fewer usable ticks, so each tick may hold a larger share. The limit grows
// with spacing, and the decimal strings check it exactly.
TEST(TicksMap, MaximumLiquidityPerTick) {
    EXPECT_EQ(max_liquidity_per_tick(1).to_string(), "191757530477355301479181766273477");
    EXPECT_EQ(max_liquidity_per_tick(10).to_string(), "1917569901783203986719870431555990");
    EXPECT_EQ(max_liquidity_per_tick(60).to_string(), "11505743598341114571880798222544994");
    EXPECT_EQ(max_liquidity_per_tick(200).to_string(), "38350317471085141830651933667504588");
}

// Both entries name tick -60; the later one (gross 7) replaces the earlier, and the tick is marked
// initialized.
TEST(TicksMap, FromInitialTicksKeepsTheLastEntryPerTick) {
    const InitialTick initial[] = {{-60, U128(5u), I128(5), {U256(1u), U256(2u)}},
                                   {-60, U128(7u), I128(7), {U256(3u), U256(4u)}}};
    const TicksMap ticks = TicksMap::from_initial_ticks(initial);
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_EQ(ticks.get(-60).liquidity_gross, U128(7u));
    EXPECT_TRUE(ticks.get(-60).initialized);
}

}  // namespace
}  // namespace ombrelix::uniswap_v3
