// The pool math's edge cases with their exact texts; bulk agreement with the contracts is checked by the
// uniswap_v3_oracle test.
#include <gtest/gtest.h>

#include "ombrelix/uniswap_v3/math/bit_math.hpp"
#include "ombrelix/uniswap_v3/math/full_math.hpp"
#include "ombrelix/uniswap_v3/math/liquidity_math.hpp"
#include "ombrelix/uniswap_v3/math/sqrt_price_math.hpp"
#include "ombrelix/uniswap_v3/math/swap_math.hpp"
#include "ombrelix/uniswap_v3/math/tick_math.hpp"

namespace ombrelix::uniswap_v3 {
namespace {

// Both dereference the parse result, so the texts given must be valid decimal numbers of the width
// named.
U256 u(const char* text) { return *U256::parse(text); }
U160 p(const char* text) { return *U160::parse(text); }

// Tick 0 is price 1.0, whose square root in Q96 is 2^96. Ticks are accepted in [MIN_TICK,
// MAX_TICK], and prices in [MIN_SQRT_RATIO, MAX_SQRT_RATIO).
TEST(TickMath, BoundsAndRoundTrip) {
    EXPECT_EQ(get_sqrt_ratio_at_tick(0)->to_string(), "79228162514264337593543950336");
    EXPECT_EQ(*get_sqrt_ratio_at_tick(MIN_TICK), MIN_SQRT_RATIO);
    EXPECT_EQ(*get_sqrt_ratio_at_tick(MAX_TICK), MAX_SQRT_RATIO);
    EXPECT_EQ(get_sqrt_ratio_at_tick(887273).error().text(), "T");
    EXPECT_EQ(get_sqrt_ratio_at_tick(-887273).error().text(), "T");
    EXPECT_EQ(*get_tick_at_sqrt_ratio(MIN_SQRT_RATIO), MIN_TICK);
    // MAX_SQRT_RATIO itself lies outside the accepted range, so the largest price that converts
    // maps to the tick below MAX_TICK.
    EXPECT_EQ(*get_tick_at_sqrt_ratio(MAX_SQRT_RATIO - U160(1u)), MAX_TICK - 1);
    EXPECT_EQ(get_tick_at_sqrt_ratio(MIN_SQRT_RATIO - U160(1u)).error().text(), "R");
    EXPECT_EQ(get_tick_at_sqrt_ratio(MAX_SQRT_RATIO).error().text(), "R");
    // The conversion back floors. The exact price of t gives t, and one unit less already falls
    // into t - 1.
    for (std::int32_t t : {-887271, -60000, -1, 1, 2, 60, 12345, 887271}) {
        const U160 price = *get_sqrt_ratio_at_tick(t);
        EXPECT_EQ(*get_tick_at_sqrt_ratio(price), t);
        EXPECT_EQ(*get_tick_at_sqrt_ratio(price - U160(1u)), t - 1);
    }
}

TEST(FullMath, OverflowAndDivisionByZero) {
    const U256 max = U256::max();
    // 2^255 * 2 / 1 is 2^256, one past the largest U256, so the quotient is refused, not wrapped.
    EXPECT_EQ(mul_div(U256::power_of_two(255), U256(2u), U256(1u)).error().text(), "ovewrflow");
    // max * max / max divides exactly, so rounding up adds nothing and the result stays max.
    EXPECT_EQ(*mul_div_rounding_up(max, max, max), max);
    // With M = max, (M - 1)^2 = (M - 2) * M + 1: the floor quotient is M, and rounding up the
    // remainder of 1 would need M + 1, hence the refusal below.
    EXPECT_EQ(*mul_div(max - U256(1u), max - U256(1u), max - U256(2u)), max);
    EXPECT_EQ(mul_div_rounding_up(max - U256(1u), max - U256(1u), max - U256(2u)).error().text(), "ovewrflow");
    EXPECT_EQ(mul_div(max, max, U256()).error().text(), "division by zero");
    EXPECT_EQ(mul_div_rounding_up(U256(), U256(), U256()).error().text(), "division by zero");
    EXPECT_EQ(div_rounding_up(U256(1u), U256()).error().text(), "division by zero");
    // 7 / 2 = 3.5 rounds up to 4.
    EXPECT_EQ(*div_rounding_up(U256(7u), U256(2u)), U256(4u));
}

TEST(BitMath, MostAndLeastSignificantBit) {
    EXPECT_EQ(*most_significant_bit(U256(1u)), 0);
    EXPECT_EQ(*most_significant_bit(U256::max()), 255);
    EXPECT_EQ(most_significant_bit(U256()).error().text(), "zero");
    EXPECT_EQ(least_significant_bit(U256::power_of_two(255)), 255);
}

// Underflow below zero and overflow past U128::max are refused with distinct texts.
TEST(LiquidityMath, AddDelta) {
    EXPECT_EQ(text(add_delta(U128(), I128(-1)).error()), std::string("LS"));
    EXPECT_EQ(text(add_delta(U128::max(), I128(1)).error()), std::string("LA"));
    EXPECT_EQ(*add_delta(U128(5u), I128(-5)), U128());
    // I128::min is -2^127, whose magnitude has no positive I128, and it still subtracts exactly
    // from 2^127 to zero.
    EXPECT_EQ(*add_delta(U128::power_of_two(127), I128::min()), U128());
}

TEST(SqrtPriceMath, AmountDeltas) {
    // a is 2^96 and b is 2^97, square-root prices of 1 and 2 in Q96. That gives amount0 = L / 2
    // and amount1 = L * 1 for liquidity L.
    const U160 a(Q96.truncate<160>()), b(U160::power_of_two(97));
    // 3 / 2 = 1.5 rounds up to 2 and, on the next line, down to 1. The two prices are taken in
    // either order.
    EXPECT_EQ(*get_amount0_delta(a, b, U128(3u), true), U256(2u));
    EXPECT_EQ(*get_amount0_delta(b, a, U128(3u), false), U256(1u));
    EXPECT_EQ(*get_amount1_delta(a, b, U128(3u), true), U256(3u));
    const U128 e18 = *U128::parse("1000000000000000000");
    EXPECT_EQ(get_amount0_delta(a, b, e18, true)->to_string(), "500000000000000000");
    EXPECT_EQ(get_amount1_delta(a, b, e18, false)->to_string(), "1000000000000000000");
    // A negative liquidity rounds the magnitude down and negates it: token0 gives -floor(1.5) =
    // -1, token1 gives -3. A positive one rounds up, giving 2.
    EXPECT_EQ(*get_amount1_delta_signed(a, b, I128(-3)), I256(-3));
    EXPECT_EQ(*get_amount0_delta_signed(a, b, I128(-3)), I256(-1));
    EXPECT_EQ(*get_amount0_delta_signed(a, b, I128(3)), I256(2));
    EXPECT_EQ(get_amount0_delta(U160(), b, U128(3u), true).error().text(),
              "failed condition: sqrt_ratio_ax96 > U160::ZERO");
}

TEST(SqrtPriceMath, NextPriceRefusals) {
    const U160 price = Q96.truncate<160>();
    // A zero amount leaves the price where it was.
    EXPECT_EQ(*get_next_sqrt_price_from_amount0_rounding_up(price, U128(1u), U256(), false), price);
    // With liquidity 1 and price 2^96, taking out 2 asks more than the pool holds. One flag fails
    // the quotient check (2 * 2^96 is not below the price), the other the product check (2 * 2^96
    // is not below 1 << 96).
    EXPECT_EQ(get_next_sqrt_price_from_output(price, U128(1u), U256(2u), true).error().text(),
              "failed condition: sqrt_px96 > quotient");
    EXPECT_EQ(get_next_sqrt_price_from_output(price, U128(1u), U256(2u), false).error().text(),
              "failed condition: product / amount == sqrt_px96 && numerator1 > product");
    EXPECT_EQ(get_next_sqrt_price_from_input(U160(), U128(1u), U256(2u), true).error().text(),
              "failed condition: sqrt_px96 > Uint::ZERO");
    EXPECT_EQ(get_next_sqrt_price_from_input(price, U128(), U256(2u), true).error().text(),
              "failed condition: liquidity > Uint::ZERO");
    // A 2^200 input at the top price overflows inside the computation and is refused.
    EXPECT_EQ(get_next_sqrt_price_from_input(MAX_SQRT_RATIO, U128(1u), U256::power_of_two(200), false).error().text(),
              "ovewrflow");
    // A price beyond 160 bits after taking token0 out is refused, not truncated.
    EXPECT_EQ(get_next_sqrt_price_from_output(MAX_SQRT_RATIO, U128::max(), u("1125942227928708"), false).error().text(),
              "Uint conversion error: Value is too large for Uint<160>");
}

// Each case swaps from price 1.0 with liquidity 1e18 and fee 3000 of 1,000,000 (0.3%). A positive
// remaining amount is an exact input, a negative one an exact output.
TEST(SwapMath, StepsOfTheEdgeCaseList) {
    struct Case {
        const char* target;
        const char* remaining;
        SwapStep expected;
    };
    const U160 current = Q96.truncate<160>();
    const U128 liquidity = *U128::parse("1000000000000000000");
    // Case one stops short of the target: 997e12 in plus 3e12 fee use all of 1e15. Case two
    // delivers exactly 1e15 out. Case three reaches its target, so its price equals the target and
    // only part of the 1e18 is used.
    const Case cases[] = {
        {"76886731765546235930195592750",
         "1000000000000000",
         {p("79149250711305166342700278159"), u("997000000000000"), u("996006981039903"), u("3000000000000")}},
        {"76886731765546235930195592750",
         "-1000000000000000",
         {p("79148934351750073255950406385"), u("1001001001001002"), u("1000000000000000"), u("3012039120365")}},
        {"78990846045029531151608375686",
         "1000000000000000000",
         {p("78990846045029531151608375686"), u("3004354062741926"), u("2995354955910780"), u("9040182736436")}},
        // Zero amount remaining: the price stays and nothing moves, as on chain.
        {"78990846045029531151608375686", "0", {current, U256(), U256(), U256()}},
    };
    for (const Case& c : cases) {
        auto step = compute_swap_step(current, p(c.target), liquidity, *I256::parse(c.remaining), 3000);
        ASSERT_TRUE(step.ok()) << c.remaining;
        EXPECT_EQ(*step, c.expected) << c.remaining;
    }
    // Equal prices and zero liquidity both go straight to the target with nothing exchanged.
    const U160 target = p("78990846045029531151608375686");
    // Equal prices and zero liquidity are checked separately because either would otherwise reach
    // the division by liquidity or price difference.
    EXPECT_EQ(*compute_swap_step(current, current, liquidity, I256(100), 3000), (SwapStep{current, {}, {}, {}}));
    EXPECT_EQ(*compute_swap_step(current, target, U128(), I256(-100), 3000), (SwapStep{target, {}, {}, {}}));
}

}  // namespace
}  // namespace ombrelix::uniswap_v3
