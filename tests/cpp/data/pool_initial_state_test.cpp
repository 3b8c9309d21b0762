/*
 * Checks how liquidity positions become ticks and in-range liquidity. ticks_from_positions adds
 * each position's amount to the gross at both bounds, adds it to net at the lower bound and
 * subtracts it at the upper. It returns the ticks in ascending order with zero fee growth.
 * liquidity_in_range sums the positions whose range holds the tick, excluding the upper bound.
 * Both refuse sums beyond their 128-bit types and name the tick.
 */
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "ombrelix/data/pool_ticks.hpp"

namespace ombrelix::data {
namespace {

using u128 = unsigned __int128;
using Rows = std::vector<UniswapV3PoolLiquidityPositionsRowData>;

UniswapV3PoolLiquidityPositionsRowData position(std::int32_t lower, std::int32_t upper, u128 amount) {
    // Only the bounds and amount matter here, so the first two fields are left empty.
    return {std::nullopt, {}, lower, upper, amount};
}

struct Expected {
    std::int32_t tick;
    std::uint64_t gross;
    std::int64_t net;
};

void expect_ticks(const Rows& positions, const std::vector<Expected>& expected) {
    const auto ticks = ticks_from_positions(positions).value();
    ASSERT_EQ(ticks.size(), expected.size());
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        EXPECT_EQ(ticks[i].tick, expected[i].tick);
        EXPECT_EQ(ticks[i].liquidity_gross, num::U128(expected[i].gross)) << ticks[i].tick;
        EXPECT_EQ(ticks[i].liquidity_net, num::I128(expected[i].net)) << ticks[i].tick;
        EXPECT_EQ(ticks[i].fee_growth_outside_x128, (core::Pair<num::U256>{}));
    }
}

TEST(PoolTicks, BoundsBecomeAscendingTicksWithGrossAndNet) {
    const Rows positions{position(-60, 60, 100), position(0, 60, 50)};
    expect_ticks(positions, {{-60, 100, 100}, {0, 50, 50}, {60, 150, -150}});
    expect_ticks({position(0, 60, 50), position(-60, 60, 100)}, {{-60, 100, 100}, {0, 50, 50}, {60, 150, -150}});
    // Equal bounds add twice to gross and cancel in net: 7 + 7 = 14, and +7 - 7 = 0. A zero amount
    // still leaves its two ticks.
    expect_ticks({position(10, 10, 7), position(-10, 20, 0)}, {{-10, 0, 0}, {10, 14, 0}, {20, 0, 0}});
    expect_ticks({}, {});

    EXPECT_EQ(liquidity_in_range(0, positions).value(), num::U128(150u));
    EXPECT_EQ(liquidity_in_range(60, positions).value(), num::U128(0u));  // the upper bound is outside
    EXPECT_EQ(liquidity_in_range(-60, positions).value(), num::U128(100u));
    EXPECT_EQ(liquidity_in_range(5, {}).value(), num::U128(0u));
}

TEST(PoolTicks, LiquidityBeyondItsTypeIsRefusedNamingTheTick) {
    const u128 half = u128{1} << 127;
    const auto ticks_error = [](const Rows& rows) { return ticks_from_positions(rows).error().text(); };
    // Net at -60 would be +2^127, one past the signed 128-bit maximum, even though gross still
    // fits.
    EXPECT_EQ(ticks_error({position(-60, 60, half)}), "Generic error: Liquidity overflow at tick -60");
    EXPECT_EQ(ticks_error({position(-60, 60, half - 1), position(-60, 0, 1)}),
              "Generic error: Liquidity overflow at tick -60");  // net beyond 2^127 - 1
    EXPECT_EQ(ticks_error({position(-60, 60, half - 1), position(60, 120, half - 1), position(60, 180, 2)}),
              "Generic error: Liquidity overflow at tick 60");  // gross 2^128, net 2
    EXPECT_TRUE(ticks_from_positions(Rows{position(-60, 60, half - 1)}).ok());

    // At tick 0 both positions count and the sum passes 2^128 - 1. At -1 only the first counts,
    // which is exactly the maximum.
    const Rows in_range{position(-60, 60, ~u128{0}), position(0, 60, 1)};
    EXPECT_EQ(liquidity_in_range(0, in_range).error().text(), "Generic error: Liquidity overflow at tick 0");
    EXPECT_EQ(liquidity_in_range(-1, in_range).value(), num::U128::max());
}

}  // namespace
}  // namespace ombrelix::data
