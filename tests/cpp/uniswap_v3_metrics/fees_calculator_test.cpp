// The swap fee replayed over the collector's own tick map: steps, crossings in both directions, the word
// search and the tick bounds.
#include <gtest/gtest.h>

#include "ombrelix/uniswap_v3/math/swap_math.hpp"
#include "ombrelix/uniswap_v3/math/tick_math.hpp"
#include "ombrelix/uniswap_v3/metrics/fees_calculator.hpp"

namespace ombrelix::uniswap_v3 {
namespace {

const U128 kLiquidity = U128(1'000'000'000'000ull);
const I256 kAmount = I256(std::int64_t(1'000'000'000'000));

U160 price_at(std::int32_t tick) { return get_sqrt_ratio_at_tick(tick).value(); }

// A collector at `tick` (its exact price) holding `liquidity`, fee 3000, spacing 60.
UniswapV3MetricsCollector at_tick(std::int32_t tick, const U128& liquidity, std::map<std::int32_t, I128> net = {}) {
    UniswapV3MetricsCollector c;
    c.fee = 3000;
    c.tick_spacing = 60;
    c.last_tick = tick;
    c.last_sqrt_price_x96 = price_at(tick);
    c.last_liquidity = liquidity;
    c.ticks_liquidity_net = std::move(net);
    return c;
}

U256 step_fee(std::int32_t from, const U160& to, const U128& liquidity, const I256& amount) {
    return compute_swap_step(price_at(from), to, liquidity, amount, 3000).value().fee_amount;
}

TEST(FeesCalculator, NoAmountOrNoRoomChargesNothing) {
    const auto c = at_tick(0, kLiquidity);
    EXPECT_TRUE(FeesCalculator::compute_fees(c, true, I256(), price_at(-60)).value().is_zero());
    EXPECT_TRUE(FeesCalculator::compute_fees(c, true, kAmount, price_at(0)).value().is_zero());
}

TEST(FeesCalculator, ASwapInsideOneRangeTakesOneStep) {
    const auto c = at_tick(0, kLiquidity, {{-600, I128(1)}, {600, I128(-1)}});
    const U160 limit = price_at(-30);
    EXPECT_EQ(FeesCalculator::compute_fees(c, true, kAmount, limit).value(), step_fee(0, limit, kLiquidity, kAmount));
}

TEST(FeesCalculator, CrossingsChangeTheLiquidityByTheTicksNet) {
    const I128 net = I128::from_bits(U128(kLiquidity));
    // Downwards: at -60 the range's liquidity leaves; below it nothing is charged.
    const auto down = at_tick(0, kLiquidity, {{-60, net}, {60, -net}});
    EXPECT_EQ(FeesCalculator::compute_fees(down, true, kAmount, price_at(-600)).value(),
              step_fee(0, price_at(-60), kLiquidity, kAmount));
    // Upwards from below the range: nothing until -60, where the liquidity comes in.
    const auto up = at_tick(-120, U128(), {{-60, net}, {60, -net}});
    EXPECT_EQ(FeesCalculator::compute_fees(up, false, kAmount, price_at(30)).value(),
              step_fee(-60, price_at(30), kLiquidity, kAmount));
    // A crossing that would leave less than no liquidity.
    const auto short_of = at_tick(0, kLiquidity, {{-60, net + net}});
    const auto failed = FeesCalculator::compute_fees(short_of, true, kAmount, price_at(-600));
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().text(), "LS");
}

TEST(FeesCalculator, ATickNotOnTheSpacingSearchesFromItsFloor) {
    const std::map<std::int32_t, I128> ticks{{-60, I128(1)}, {0, I128(-1)}};
    using Found = std::pair<std::int32_t, bool>;
    EXPECT_EQ(FeesCalculator::next_initialized_tick_within_one_word(-30, ticks, 60, true), Found(-60, true));
    EXPECT_EQ(FeesCalculator::next_initialized_tick_within_one_word(-30, ticks, 60, false), Found(0, true));
    EXPECT_EQ(FeesCalculator::next_initialized_tick_within_one_word(-30, {}, 60, true), Found(-256 * 60, false));
    EXPECT_EQ(FeesCalculator::next_initialized_tick_within_one_word(-30, {}, 60, false), Found(255 * 60, false));
}

TEST(FeesCalculator, AnEmptyMapNeverChangesTheLiquidity) {
    // Without liquidity every step is free, across many words, down to the limit.
    const auto c = at_tick(0, U128());
    EXPECT_TRUE(FeesCalculator::compute_fees(c, true, kAmount, price_at(-100'000)).value().is_zero());
}

TEST(FeesCalculator, WordEdgesBeyondTheTickBoundsAreClamped) {
    const auto c = at_tick(MIN_TICK + 100, kLiquidity);
    const auto fee = FeesCalculator::compute_fees(c, true, kAmount, MIN_SQRT_RATIO + U160(1));
    ASSERT_TRUE(fee.ok()) << fee.error().text();
    EXPECT_FALSE(fee.value().is_zero());
}

TEST(FeesCalculator, ASpacingOfZeroIsRefused) {
    auto c = at_tick(0, kLiquidity);
    c.tick_spacing = 0;
    const auto fee = FeesCalculator::compute_fees(c, true, kAmount, price_at(-60));
    ASSERT_FALSE(fee.ok());
    EXPECT_EQ(fee.error().text(), "Invalid tick spacing: must be positive");
}

}  // namespace
}  // namespace ombrelix::uniswap_v3
