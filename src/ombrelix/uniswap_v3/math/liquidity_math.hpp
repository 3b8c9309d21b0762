#pragma once
// The liquidity add-delta rule: liquidity (u128) plus a signed delta (i128), checked at both ends.
#include "ombrelix/base/result.hpp"
#include "ombrelix/uniswap_v3/math/constants.hpp"
#include "ombrelix/uniswap_v3/math/math_error.hpp"

namespace ombrelix::uniswap_v3 {

// x + y. A negative y subtracts its magnitude (2^127 for the most negative delta): below zero is "LS".
// A sum past 2^128 - 1 is "LA".
inline Result<U128, LiquidityMathError> add_delta(const U128& x, const I128& y) {
    if (y.is_negative()) {
        const U128 magnitude = y.unsigned_abs();
        if (magnitude > x) return err(LiquidityMathError::LiquidityUnderflow);
        return x - magnitude;
    }
    auto sum = checked_add(x, y.bits_unsigned());
    if (!sum) return err(LiquidityMathError::LiquidityOverflow);
    return *sum;
}

}  // namespace ombrelix::uniswap_v3
