/*
 * Sizes pool positions in X96 fixed point. Tick pairs become ordered square-root prices, which the
 * liquidity and amount conversions take as A and B. Each conversion asserts A <= B through
 * check_order and computes with mul_div, returning failures as ActionError.
 */
#include "ombrelix/uniswap_v3/actions/liquidity_amounts.hpp"

#include "ombrelix/base/internal_fault.hpp"
#include "ombrelix/uniswap_v3/math/full_math.hpp"
#include "ombrelix/uniswap_v3/math/tick_math.hpp"

namespace ombrelix::uniswap_v3 {
namespace {

// An out-of-order pair is treated as a caller error and raised as an internal fault rather than
// returned.
void check_order(const U256& a, const U256& b) {
    OMBRELIX_CHECK(a <= b, "assertion failed: sqrt_ratio_x96_a <= sqrt_ratio_x96_b");
}

}  // namespace

Result<std::pair<U256, U256>, ActionError> sqrt_ratios_for_ticks(std::int32_t tick_lower, std::int32_t tick_upper) {
    const U256 lower = OMBRELIX_TRY(get_sqrt_ratio_at_tick(tick_lower));
    const U256 upper = OMBRELIX_TRY(get_sqrt_ratio_at_tick(tick_upper));
    // The swap lets callers pass the two ticks in either order.
    if (upper < lower) return std::pair{upper, lower};
    return std::pair{lower, upper};
}

Result<U256, ActionError> liquidity_for_amount0(const U256& a, const U256& b, const U256& amount0) {
    check_order(a, b);
    if (a == b) return U256();
    auto intermediate = mul_div(a, b, Q96);
    // Only this first product is tagged as a token-0 overflow. An error from the second mul_div
    // goes through OMBRELIX_TRY instead.
    if (!intermediate.ok()) return err(ActionError(ActionError::LiquidityOverflow{0, intermediate.error()}));
    return OMBRELIX_TRY(mul_div(amount0, *intermediate, b - a));
}

Result<U256, ActionError> liquidity_for_amount1(const U256& a, const U256& b, const U256& amount1) {
    check_order(a, b);
    if (a == b) return U256();
    // For example, 1000 units over a range where B - A equals Q96 give a liquidity of 1000.
    auto liquidity = mul_div(amount1, Q96, b - a);
    if (!liquidity.ok()) return err(ActionError(ActionError::LiquidityOverflow{1, liquidity.error()}));
    return *liquidity;
}

Result<U256, ActionError> amount0_for_liquidity(const U256& a, const U256& b, const U256& liquidity) {
    check_order(a, b);
    if (a == b) return U256();
    // a >= MIN_SQRT_RATIO: never zero.
    return OMBRELIX_TRY(mul_div(liquidity << 96, b - a, b)) / a;
}

Result<U256, ActionError> amount1_for_liquidity(const U256& a, const U256& b, const U256& liquidity) {
    check_order(a, b);
    // With A = B the difference is zero, so the product is 0 without a special case.
    return OMBRELIX_TRY(mul_div(liquidity, b - a, Q96));
}

Result<U128, ActionError> liquidity_u128(const U256& liquidity) { return OMBRELIX_TRY(liquidity.narrow<128>()); }

}  // namespace ombrelix::uniswap_v3
