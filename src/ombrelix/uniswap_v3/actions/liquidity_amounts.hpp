#pragma once
// Liquidity and token amounts of a position over the square-root price range [A, B] (X96), the way the
// periphery contracts size positions. Every result is rounded down. Callers pass A <= B; anything else is an
// internal fault.
#include <cstdint>
#include <utility>

#include "ombrelix/base/result.hpp"
#include "ombrelix/uniswap_v3/actions/action_error.hpp"
#include "ombrelix/uniswap_v3/math/constants.hpp"

namespace ombrelix::uniswap_v3 {

// The square-root prices of the two ticks, the smaller first; a tick beyond the pool's range fails with
// the tick math's "T".
Result<std::pair<U256, U256>, ActionError> sqrt_ratios_for_ticks(std::int32_t tick_lower, std::int32_t tick_upper);

// amount0 * (A * B / Q96) / (B - A); 0 when A = B.
Result<U256, ActionError> liquidity_for_amount0(const U256& a, const U256& b, const U256& amount0);
// amount1 * Q96 / (B - A); 0 when A = B.
Result<U256, ActionError> liquidity_for_amount1(const U256& a, const U256& b, const U256& amount1);
// (L * 2^96) * (B - A) / B / A; 0 when A = B.
Result<U256, ActionError> amount0_for_liquidity(const U256& a, const U256& b, const U256& liquidity);
// L * (B - A) / Q96.
Result<U256, ActionError> amount1_for_liquidity(const U256& a, const U256& b, const U256& liquidity);

// The liquidity as the raw action carries it: "Uint conversion error: Value is too large for Uint<128>"
// beyond 128 bits.
Result<U128, ActionError> liquidity_u128(const U256& liquidity);

}  // namespace ombrelix::uniswap_v3
