/*
 * Out-of-line full-precision multiply-divide helpers, each checking its divisor before dividing.
 */
#include "ombrelix/uniswap_v3/math/full_math.hpp"

#include "ombrelix/num/wide_mul_div.hpp"

namespace ombrelix::uniswap_v3 {

Result<U256, MathError> mul_div(const U256& a, const U256& b, const U256& d) {
    if (d.is_zero()) return err(MathError::division_by_zero());
    // wide_mul_div forms a * b exactly, so only the quotient is range-checked.
    const num::WideQuotient q = num::wide_mul_div(a, b, d);
    if (!q.fits) return err(MathError::overflow());
    return q.value;
}

Result<U256, MathError> mul_div_rounding_up(const U256& a, const U256& b, const U256& d) {
    if (d.is_zero()) return err(MathError::division_by_zero());
    const num::WideQuotient q = num::wide_mul_div(a, b, d);
    if (!q.fits) return err(MathError::overflow());
    // An exact quotient needs no rounding. Otherwise 1 is added: 7 * 1 / 2 is 3 with remainder 1,
    // giving 4.
    if (!q.remainder) return q.value;
    if (q.value == U256::max()) return err(MathError::overflow());
    return q.value + U256(1u);
}

Result<U256, MathError> div_rounding_up(const U256& x, const U256& y) {
    if (y.is_zero()) return err(MathError::division_by_zero());
    auto [q, r] = num::divmod(x, y);
    // For x = 7 and y = 2, q = 3 and r = 1, so the result is 4.
    return r.is_zero() ? q : q + U256(1u);
}

}  // namespace ombrelix::uniswap_v3
