#pragma once
// Indices of the highest and lowest set bits of a 256-bit word.
#include <cstdint>

#include "ombrelix/base/result.hpp"
#include "ombrelix/uniswap_v3/math/constants.hpp"
#include "ombrelix/uniswap_v3/math/math_error.hpp"

namespace ombrelix::uniswap_v3 {

// 255 minus the leading zero bits of x; x = 0 fails with Zero.
inline Result<std::uint8_t, MathError> most_significant_bit(const U256& x) {
    if (x.is_zero()) return err(MathError::zero());
    return static_cast<std::uint8_t>(255 - x.countl_zero());
}

// The trailing zero bits of x. Callers never pass zero (the tick bitmap only scans non-empty masked words);
// zero is an internal fault.
inline std::uint8_t least_significant_bit(const U256& x) {
    OMBRELIX_CHECK(!x.is_zero(), "least_significant_bit of zero");
    return static_cast<std::uint8_t>(x.countr_zero());
}

}  // namespace ombrelix::uniswap_v3
