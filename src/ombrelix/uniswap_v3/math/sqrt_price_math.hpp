#pragma once
// Token amounts between two square-root prices for a liquidity, and the price reached by adding or
// removing an amount. Prices are X96 fixed point; each function states its rounding direction.
#include "ombrelix/base/result.hpp"
#include "ombrelix/uniswap_v3/math/constants.hpp"
#include "ombrelix/uniswap_v3/math/math_error.hpp"
#include "ombrelix/uniswap_v3/pool_error.hpp"

namespace ombrelix::uniswap_v3 {

// Token0 between the prices (either order): liquidity * 2^96 * (b - a) / (b * a).
// A zero lower price fails with "sqrt_ratio_ax96 > U160::ZERO".
Result<U256, MathError> get_amount0_delta(U160 sqrt_ratio_a, U160 sqrt_ratio_b, const U128& liquidity, bool round_up);
// Token1 between the prices (either order): liquidity * (b - a) / 2^96.
Result<U256, MathError> get_amount1_delta(U160 sqrt_ratio_a, U160 sqrt_ratio_b, const U128& liquidity, bool round_up);
// Signed forms: a negative liquidity gives the negated amount rounded down, otherwise rounded up.
Result<I256, MathError> get_amount0_delta_signed(const U160& sqrt_ratio_a, const U160& sqrt_ratio_b,
                                                 const I128& liquidity);
Result<I256, MathError> get_amount1_delta_signed(const U160& sqrt_ratio_a, const U160& sqrt_ratio_b,
                                                 const I128& liquidity);

// Price after adding (add) or removing an amount of token0: L * P / (L +- amount * P), rounded up so the
// price moves no further than the exact value.
Result<U160, PoolError> get_next_sqrt_price_from_amount0_rounding_up(const U160& sqrt_px96, const U128& liquidity,
                                                                     const U256& amount, bool add);
// Price after adding or removing an amount of token1: P +- amount / L, rounded down.
Result<U160, PoolError> get_next_sqrt_price_from_amount1_rounding_down(const U160& sqrt_px96, const U128& liquidity,
                                                                       const U256& amount, bool add);

// Price after putting amount_in of the input token into the pool.
Result<U160, PoolError> get_next_sqrt_price_from_input(const U160& sqrt_px96, const U128& liquidity,
                                                       const U256& amount_in, bool zero_for_one);
// Price after taking amount_out of the output token out of the pool.
Result<U160, PoolError> get_next_sqrt_price_from_output(const U160& sqrt_px96, const U128& liquidity,
                                                        const U256& amount_out, bool zero_for_one);

}  // namespace ombrelix::uniswap_v3
