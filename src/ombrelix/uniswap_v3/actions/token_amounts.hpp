#pragma once
// Amounts of user-level actions, from token units to the pool's integers.
#include <cstdint>

#include "ombrelix/base/result.hpp"
#include "ombrelix/num/decimal.hpp"
#include "ombrelix/uniswap_v3/actions/action_error.hpp"
#include "ombrelix/uniswap_v3/math/constants.hpp"

namespace ombrelix::uniswap_v3 {

// The amount in the token's smallest units: the decimal brought to exactly `decimals` fraction digits,
// surplus digits cut off (1.0000005 with 6 decimals is 1000000). Fails with "Invalid amount" (NaN),
// "Amount with decimal overflow" (the 96-bit mantissa cannot hold it at that scale, so the result is always
// below 2^96) and "Negative amount" (-0 included), checked in that order.
Result<U128, ActionError> parse_token_amount(const num::Decimal& amount, std::uint8_t decimals);
Result<U256, ActionError> parse_token_amount_u256(const num::Decimal& amount, std::uint8_t decimals);

// Liquidity given in token units: one unit is 10^((decimals0 + decimals1) / 2) of the pool's liquidity (the
// sum taken in 8 bits). An odd sum cannot be expressed: "Odd decimals is not supported yet".
Result<U128, ActionError> parse_liquidity_amount(const num::Decimal& amount, std::uint8_t decimals0,
                                                 std::uint8_t decimals1);

// floor(amount * ratio), the ratio clamped to [0, 1] first (compared by value). The ratio must not be NaN.
U128 apply_ratio(const U128& amount, const num::Decimal& ratio);

}  // namespace ombrelix::uniswap_v3
