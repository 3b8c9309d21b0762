#pragma once
// a * b / d on the exact 512-bit product: the core of every full-precision multiply-divide. The pool math
// calls it a dozen times per swap step, often on operands of one limb (fees), where a call costs more than
// the arithmetic: that case is inline, the rest out of line.
#include <cstdint>

#include "ombrelix/num/long_division.hpp"
#include "ombrelix/num/uint.hpp"

namespace ombrelix::num {

struct WideQuotient {
    U256 value;       // floor(a * b / d) modulo 2^256
    bool fits;        // the exact quotient is below 2^256
    bool remainder;   // a * b is not a multiple of d
};

namespace detail {

// a * b / d for one-limb operands: a 128-bit product and one hardware division per quotient limb.
inline WideQuotient one_limb_mul_div(std::uint64_t a, std::uint64_t b, std::uint64_t d) {
    OMBRELIX_CHECK(d != 0, "attempt to divide by zero");
    const unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
    const auto hi = std::uint64_t(p >> 64);
    std::uint64_t rem = hi % d;
    const std::uint64_t q1 = hi / d;
    const std::uint64_t q0 = divide_2by1(rem, std::uint64_t(p), d, rem);
    return {U256::from_limbs({q0, q1, 0, 0}), true, rem != 0};
}

// Any operands: the product in up to eight limbs, then a shift (d a power of two) or long division.
WideQuotient multi_limb_mul_div(const U256& a, const U256& b, const U256& d);

}  // namespace detail

// d must not be zero (an internal fault); callers report their own error for it. When the quotient does
// not fit, `value` and `remainder` mean nothing.
inline WideQuotient wide_mul_div(const U256& a, const U256& b, const U256& d) {
    if ((a.limb(1) | a.limb(2) | a.limb(3) | b.limb(1) | b.limb(2) | b.limb(3) | d.limb(1) | d.limb(2) | d.limb(3)) ==
        0) {
        return detail::one_limb_mul_div(a.limb(0), b.limb(0), d.limb(0));
    }
    return detail::multi_limb_mul_div(a, b, d);
}

}  // namespace ombrelix::num
