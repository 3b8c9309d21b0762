#pragma once
// Multiply-divide at full precision: the product a * b is formed exactly in 512 bits.
#include "ombrelix/base/result.hpp"
#include "ombrelix/uniswap_v3/math/constants.hpp"
#include "ombrelix/uniswap_v3/math/math_error.hpp"

namespace ombrelix::uniswap_v3 {

// floor(a * b / d). d = 0: DivisionByZero; a quotient of 2^256 or more: Overflow.
Result<U256, MathError> mul_div(const U256& a, const U256& b, const U256& d);

// ceil(a * b / d). The rounding increment is applied before the range check, so a quotient of 2^256 - 1
// with a remainder overflows.
Result<U256, MathError> mul_div_rounding_up(const U256& a, const U256& b, const U256& d);

// ceil(x / y). y = 0: DivisionByZero (the contract's unchecked division would give 0; no caller passes 0).
Result<U256, MathError> div_rounding_up(const U256& x, const U256& y);

}  // namespace ombrelix::uniswap_v3
