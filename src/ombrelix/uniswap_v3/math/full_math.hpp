#pragma once
// Multiply-divide at full precision: the product a * b is formed exactly in 512 bits. Inline: a swap step
// calls these a dozen times, mostly on small operands.
#include "ombrelix/base/result.hpp"
#include "ombrelix/num/wide_mul_div.hpp"
#include "ombrelix/uniswap_v3/math/constants.hpp"
#include "ombrelix/uniswap_v3/math/math_error.hpp"

namespace ombrelix::uniswap_v3 {

// floor(a * b / d). d = 0: DivisionByZero; a quotient of 2^256 or more: Overflow.
inline Result<U256, MathError> mul_div(const U256& a, const U256& b, const U256& d) {
    if (d.is_zero()) return err(MathError::division_by_zero());
    const num::WideQuotient q = num::wide_mul_div(a, b, d);
    if (!q.fits) return err(MathError::overflow());
    return q.value;
}

// ceil(a * b / d). The rounding increment is applied before the range check, so a quotient of 2^256 - 1
// with a remainder overflows.
inline Result<U256, MathError> mul_div_rounding_up(const U256& a, const U256& b, const U256& d) {
    if (d.is_zero()) return err(MathError::division_by_zero());
    const num::WideQuotient q = num::wide_mul_div(a, b, d);
    if (!q.fits) return err(MathError::overflow());
    if (!q.remainder) return q.value;
    if (q.value == U256::max()) return err(MathError::overflow());
    return q.value + U256(1u);
}

// ceil(x / y). y = 0: DivisionByZero (the contract's unchecked division would give 0; no caller passes 0).
inline Result<U256, MathError> div_rounding_up(const U256& x, const U256& y) {
    if (y.is_zero()) return err(MathError::division_by_zero());
    auto [q, r] = num::divmod(x, y);
    return r.is_zero() ? q : q + U256(1u);
}

}  // namespace ombrelix::uniswap_v3
