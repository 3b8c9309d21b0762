#pragma once
// A price of one token0 in token1, in token units, as a tick of the pool's spacing grid.
#include <cstdint>

#include "ombrelix/base/result.hpp"
#include "ombrelix/num/decimal.hpp"
#include "ombrelix/uniswap_v3/actions/action_error.hpp"

namespace ombrelix::uniswap_v3 {

// ln(1.0001) as the nearest double.
inline constexpr double kLnTickBase = 9.999500033329732e-05;

// floor(ln(price / 10^(decimals0 - decimals1)) / ln(1.0001)) in doubles, saturated to 32 bits (NaN gives 0,
// so a negative price gives tick 0 and a price of 0 the lowest tick), clamped to the pool's tick range and
// rounded toward zero to a multiple of `tick_spacing` (1 to 2^23 - 1: pools refuse any other spacing).
std::int32_t price_to_tick(double price, std::uint8_t decimals0, std::uint8_t decimals1, std::int32_t tick_spacing);

// The same for a price given as a decimal. NaN and negative prices fail with "Invalid price" (-0 is 0).
Result<std::int32_t, ActionError> tick_of_decimal_price(const num::Decimal& price, std::uint8_t decimals0,
                                                        std::uint8_t decimals1, std::int32_t tick_spacing);

}  // namespace ombrelix::uniswap_v3
