#include "ombrelix/num/long_division.hpp"

#include <bit>

namespace ombrelix::num::detail {
namespace {

using u64 = std::uint64_t;
using u128 = unsigned __int128;

constexpr std::size_t kMaxLimbs = 16;  // Uint<1024>

// The reciprocals of normalised divisors (top bit set).

// v = floor((2^128 - 1) / d) - 2^64.
inline u64 reciprocal_2by1(u64 d) {
    u64 unused;
    return divide_2by1(~d, ~u64{0}, d, unused);
}

// v = floor((2^192 - 1) / (d1:d0)) - 2^64.
inline u64 reciprocal_3by2(u64 d1, u64 d0) {
    u64 v = reciprocal_2by1(d1);
    u64 p = d1 * v + d0;
    if (p < d0) {
        --v;
        if (p >= d1) {
            --v;
            p -= d1;
        }
        p -= d1;
    }
    const u128 t = u128(v) * d0;
    const u64 t1 = u64(t >> 64);
    const u64 t0 = u64(t);
    p += t1;
    if (p < t1) {
        --v;
        if (p >= d1 && (p > d1 || t0 >= d0)) --v;
    }
    return v;
}

// hi:lo = a * b.
inline u64 multiply_wide(u64 a, u64 b, u64& hi) {
    const u128 p = u128(a) * b;
    hi = u64(p >> 64);
    return u64(p);
}

// (u1:u0) / d for u1 < d, with v the reciprocal of d; returns the quotient, the remainder into rem.
inline u64 udivrem_2by1(u64 u1, u64 u0, u64 d, u64 v, u64& rem) {
    // (q1:q0) = v * u1 + (u1:u0)
    u64 q1;
    u64 q0 = multiply_wide(v, u1, q1);
    q0 += u0;
    q1 += u1 + (q0 < u0 ? 1 : 0);
    ++q1;
    u64 r = u0 - q1 * d;
    if (r > q0) {
        --q1;
        r += d;
    }
    if (r >= d) [[unlikely]] {
        ++q1;
        r -= d;
    }
    rem = r;
    return q1;
}

// (u2:u1:u0) / (d1:d0) for (u2:u1) < (d1:d0), with v the reciprocal of (d1:d0); returns the quotient, the
// remainder into (r1:r0). Written over 64-bit halves with explicit carries: the compiler keeps them in
// registers and chains them through add-with-carry and subtract-with-borrow.
inline u64 udivrem_3by2(u64 u2, u64 u1, u64 u0, u64 d1, u64 d0, u64 v, u64& r1, u64& r0) {
    // (q1:q0) = v * u2 + (u2:u1)
    u64 q1;
    u64 q0 = multiply_wide(v, u2, q1);
    unsigned char carry = 0;
    q0 = add_with_carry(q0, u1, carry);
    q1 = add_with_carry(q1, u2, carry);
    // (hi:lo) = (u1 - q1 * d1 : u0) - q1 * d0 - (d1:d0), modulo 2^128
    u64 t1;
    const u64 t0 = multiply_wide(d0, q1, t1);
    unsigned char borrow = 0;
    u64 lo = subtract_with_borrow(u0, t0, borrow);
    u64 hi = subtract_with_borrow(u1 - q1 * d1, t1, borrow);
    borrow = 0;
    lo = subtract_with_borrow(lo, d0, borrow);
    hi = subtract_with_borrow(hi, d1, borrow);
    ++q1;
    if (hi >= q0) {
        --q1;
        carry = 0;
        lo = add_with_carry(lo, d0, carry);
        hi = add_with_carry(hi, d1, carry);
    }
    if (hi > d1 || (hi == d1 && lo >= d0)) [[unlikely]] {
        ++q1;
        borrow = 0;
        lo = subtract_with_borrow(lo, d0, borrow);
        hi = subtract_with_borrow(hi, d1, borrow);
    }
    r1 = hi;
    r0 = lo;
    return q1;
}

// (u2:u1:u0) / (d1:d0) for (u2:u1) < (d1:d0) and d1's top bit set, without a reciprocal: one hardware
// division of (u2:u1) by d1, then Knuth's test against d0, which for a divisor of two limbs leaves the
// quotient exact. Returns the quotient, the remainder into (r1:r0).
inline u64 divide_3by2(u64 u2, u64 u1, u64 u0, u64 d1, u64 d0, u64& r1, u64& r0) {
    u64 q;
    u64 rhat;
    bool rhat_overflow;
    if (u2 >= d1) {
        // u2 == d1: the estimate would not fit a limb, and 2^64 - 1 is at least the quotient.
        q = ~u64{0};
        rhat = u1 + d1;
        rhat_overflow = rhat < u1;
    } else {
        q = divide_2by1(u2, u1, d1, rhat);
        rhat_overflow = false;
    }
    // (u2:u1:u0) - q * (d1:d0) = (rhat:u0) - q * d0: lower q until that is not negative (at most twice).
    while (!rhat_overflow && u128(q) * d0 > ((u128(rhat) << 64) | u0)) {
        --q;
        rhat += d1;
        rhat_overflow = rhat < d1;
    }
    const u128 rem = ((u128(u1) << 64) | u0) - u128(q) * d0 - (u128(q * d1) << 64);  // below 2^128
    r1 = u64(rem >> 64);
    r0 = u64(rem);
    return q;
}

// x -= y * m over len limbs; returns what is still owed above them.
inline u64 subtract_multiple(u64* x, const u64* y, std::size_t len, u64 m) {
    u64 owed = 0;
    for (std::size_t i = 0; i < len; ++i) {
        const u128 p = u128(y[i]) * m + owed;
        const u64 low = u64(p);
        const u64 before = x[i];
        x[i] = before - low;
        owed = u64(p >> 64) + (before < low ? 1 : 0);
    }
    return owed;
}

// x += y over len limbs; returns the carry out.
inline u64 add_limbs(u64* x, const u64* y, std::size_t len) {
    u64 carry = 0;
    for (std::size_t i = 0; i < len; ++i) {
        const u128 s = u128(x[i]) + y[i] + carry;
        x[i] = u64(s);
        carry = u64(s >> 64);
    }
    return carry;
}

// u << s into un (ul + 1 limbs), for s in [0, 64).
void normalise(const u64* u, std::size_t ul, unsigned s, u64* un) {
    un[ul] = shifted_out_left(u[ul - 1], s);
    for (std::size_t i = ul - 1; i > 0; --i) un[i] = shift_left_into(u[i], u[i - 1], s);
    un[0] = u[0] << s;
}

}  // namespace

void divide_by_limb(const u64* u, std::size_t ul, u64 d, u64* q, u64& r) {
    if (ul == 1) {
        q[0] = divide_2by1(0, u[0], d, r);
        return;
    }
    if (ul == 2 && u[1] < d) {
        // A quotient of one limb.
        q[0] = divide_2by1(u[1], u[0], d, r);
        q[1] = 0;
        return;
    }
    const unsigned s = static_cast<unsigned>(std::countl_zero(d));
    const u64 dn = d << s;
    const u64 v = reciprocal_2by1(dn);
    u64 rem = shifted_out_left(u[ul - 1], s);
    for (std::size_t i = ul - 1; i > 0; --i) q[i] = udivrem_2by1(rem, shift_left_into(u[i], u[i - 1], s), dn, v, rem);
    q[0] = udivrem_2by1(rem, u[0] << s, dn, v, rem);
    r = rem >> s;
}

void divide_by_two_limbs(const u64* u, std::size_t ul, const u64* v, u64* q, u64* r) {
    const unsigned s = static_cast<unsigned>(std::countl_zero(v[1]));
    const u64 d1 = shift_left_into(v[1], v[0], s);
    const u64 d0 = v[0] << s;
    // The top of the normalised dividend: what the shift pushed out of u (below 2^s <= d1, so the pair is
    // below the divisor), then u's top limb; each further limb is shifted in as it is reached.
    u64 r1 = shifted_out_left(u[ul - 1], s);
    u64 r0 = shift_left_into(u[ul - 1], u[ul - 2], s);
    std::size_t j = ul - 2;
    if (r1 == 0 && j > 0) {
        // When the top three limbs are below the divisor, the top quotient limb is zero: start one lower.
        const u64 next = shift_left_into(u[j], u[j - 1], s);
        if (r0 < d1 || (r0 == d1 && next < d0)) {
            q[j] = 0;
            r1 = r0;
            r0 = next;
            --j;
        }
    }
    if (j <= 1) {
        // One or two quotient limbs: a hardware division each costs less than the reciprocal and its use.
        if (j == 1) q[1] = divide_3by2(r1, r0, shift_left_into(u[1], u[0], s), d1, d0, r1, r0);
        q[0] = divide_3by2(r1, r0, u[0] << s, d1, d0, r1, r0);
    } else {
        const u64 inv = reciprocal_3by2(d1, d0);
        for (; j > 0; --j) {
            q[j] = udivrem_3by2(r1, r0, shift_left_into(u[j], u[j - 1], s), d1, d0, inv, r1, r0);
        }
        q[0] = udivrem_3by2(r1, r0, u[0] << s, d1, d0, inv, r1, r0);
    }
    r[0] = shift_right_into(r0, r1, s);
    r[1] = r1 >> s;
}

void divide_long(const u64* u, std::size_t ul, const u64* v, std::size_t vl, u64* q, u64* r) {
    const unsigned s = static_cast<unsigned>(std::countl_zero(v[vl - 1]));
    u64 vn[kMaxLimbs];
    for (std::size_t i = vl - 1; i > 0; --i) vn[i] = shift_left_into(v[i], v[i - 1], s);
    vn[0] = v[0] << s;
    u64 un[kMaxLimbs + 1];
    normalise(u, ul, s, un);

    const u64 d1 = vn[vl - 1];
    const u64 d0 = vn[vl - 2];
    const u64 inv = reciprocal_3by2(d1, d0);
    std::size_t j = ul - vl + 1;
    if (un[ul] == 0 && un[ul - 1] < d1) q[--j] = 0;  // the top limbs are below the divisor's
    while (j-- > 0) {
        u64* window = un + j;  // the vl + 1 limbs of the partial remainder that this quotient limb reduces
        const u64 u2 = window[vl];
        const u64 u1 = window[vl - 1];
        u64 qhat;
        if (u2 == d1 && u1 == d0) [[unlikely]] {
            // The estimate would not fit a limb; the quotient limb is 2^64 - 1, exactly.
            qhat = ~u64{0};
            window[vl] = u2 - subtract_multiple(window, vn, vl, qhat);
        } else {
            u64 r1;
            u64 r0;
            qhat = udivrem_3by2(u2, u1, window[vl - 2], d1, d0, inv, r1, r0);
            // (r1:r0) is already what the top limbs keep; the lower limbs still owe qhat times the divisor's
            // rest.
            const u64 owed = subtract_multiple(window, vn, vl - 2, qhat);
            const bool negative = r1 == 0 && r0 < owed;
            r1 -= r0 < owed ? 1 : 0;
            r0 -= owed;
            window[vl - 2] = r0;
            window[vl - 1] = r1;
            if (negative) [[unlikely]] {
                --qhat;
                window[vl - 1] += d1 + add_limbs(window, vn, vl - 1);
            }
        }
        q[j] = qhat;
    }
    for (std::size_t i = 0; i + 1 < vl; ++i) r[i] = shift_right_into(un[i], un[i + 1], s);
    r[vl - 1] = un[vl - 1] >> s;
}

}  // namespace ombrelix::num::detail
