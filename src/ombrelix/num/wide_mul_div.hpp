#pragma once
// a * b / d on the exact 512-bit product: the core of every full-precision multiply-divide. The pool math
// calls it a dozen times per swap step, often on operands of one limb (fees), where a call costs more than
// the arithmetic: that case is inline, the rest out of line, by the operands' size.
#include <bit>
#include <cstdint>

#include "ombrelix/num/long_division.hpp"
#include "ombrelix/num/uint.hpp"

namespace ombrelix::num {

struct WideQuotient {
    U256 value;      // floor(a * b / d) modulo 2^256
    bool fits;       // the exact quotient is below 2^256
    bool remainder;  // a * b is not a multiple of d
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

// a * b / 2^k for a and b below 2^128 and k below 128 (a liquidity times a price difference over Q96): the
// product in two 128-bit halves, shifted.
inline WideQuotient two_limb_mul_shift(unsigned __int128 a, unsigned __int128 b, unsigned k) {
    using u128 = unsigned __int128;
    const u128 low_low = u128(std::uint64_t(a)) * std::uint64_t(b);
    const u128 low_high = u128(std::uint64_t(a)) * std::uint64_t(b >> 64);
    const u128 high_low = u128(std::uint64_t(a >> 64)) * std::uint64_t(b);
    const u128 middle = (low_low >> 64) + std::uint64_t(low_high) + std::uint64_t(high_low);  // below 3 * 2^64
    const u128 lo = (middle << 64) | std::uint64_t(low_low);
    const u128 hi =
        u128(std::uint64_t(a >> 64)) * std::uint64_t(b >> 64) + (low_high >> 64) + (high_low >> 64) + (middle >> 64);
    if (k == 0)
        return {
            U256::from_limbs({std::uint64_t(lo), std::uint64_t(lo >> 64), std::uint64_t(hi), std::uint64_t(hi >> 64)}),
            true, false};
    const u128 q_lo = (lo >> k) | (hi << (128 - k));
    const u128 q_hi = hi >> k;
    return {U256::from_limbs(
                {std::uint64_t(q_lo), std::uint64_t(q_lo >> 64), std::uint64_t(q_hi), std::uint64_t(q_hi >> 64)}),
            true, (lo << (128 - k)) != 0};
}

// Operands of at most two limbs, d not a power of two: the product in four limbs, then long division.
WideQuotient two_limb_mul_div(const U256& a, const U256& b, const U256& d);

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
    if ((a.limb(2) | a.limb(3) | b.limb(2) | b.limb(3) | d.limb(2) | d.limb(3)) == 0) {
        using u128 = unsigned __int128;
        const u128 d128 = (u128(d.limb(1)) << 64) | d.limb(0);
        if (d128 != 0 && (d128 & (d128 - 1)) == 0) {
            const unsigned k =
                d.limb(0) != 0 ? unsigned(std::countr_zero(d.limb(0))) : 64 + unsigned(std::countr_zero(d.limb(1)));
            return detail::two_limb_mul_shift((u128(a.limb(1)) << 64) | a.limb(0), (u128(b.limb(1)) << 64) | b.limb(0),
                                              k);
        }
        return detail::two_limb_mul_div(a, b, d);
    }
    return detail::multi_limb_mul_div(a, b, d);
}

}  // namespace ombrelix::num
