#include "ombrelix/num/limbs.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

#include "ombrelix/base/ascii.hpp"
#include "ombrelix/base/internal_fault.hpp"

namespace ombrelix::num::detail {
namespace {

using u64 = std::uint64_t;
using u128 = unsigned __int128;

// (hi:lo) / d where hi < d, so the quotient fits in one limb.
inline u64 div_2by1(u64 hi, u64 lo, u64 d, u64& rem) {
#if defined(__x86_64__)
    u64 q;
    asm("divq %4" : "=a"(q), "=d"(rem) : "a"(lo), "d"(hi), "rm"(d));
    return q;
#else
    u128 n = (u128(hi) << 64) | lo;
    rem = u64(n % d);
    return u64(n / d);
#endif
}

// Division by an invariant divisor through its reciprocal (N. Moeller and T. Granlund, "Improved division
// by invariant integers", IEEE Trans. Computers, 2011): one hardware division per divisor instead of one
// per quotient limb. Divisors here are normalised (top bit set).

// v = floor((2^128 - 1) / d) - 2^64.
inline u64 reciprocal_2by1(u64 d) {
    u64 unused;
    return div_2by1(~d, ~u64{0}, d, unused);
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

// (u1:u0) / d with u1 < d; returns the quotient, the remainder into rem.
inline u64 udivrem_2by1(u64 u1, u64 u0, u64 d, u64 v, u64& rem) {
    u128 q = u128(v) * u1 + ((u128(u1) << 64) | u0);
    u64 q1 = u64(q >> 64) + 1;
    const u64 q0 = u64(q);
    u64 r = u0 - q1 * d;
    if (r > q0) {
        --q1;
        r += d;
    }
    if (r >= d) {
        ++q1;
        r -= d;
    }
    rem = r;
    return q1;
}

// (u2:u1:u0) / (d1:d0) with (u2:u1) < (d1:d0); returns the quotient, the remainder into rem.
inline u64 udivrem_3by2(u64 u2, u64 u1, u64 u0, u64 d1, u64 d0, u64 v, u128& rem) {
    const u128 d = (u128(d1) << 64) | d0;
    const u128 q = u128(v) * u2 + ((u128(u2) << 64) | u1);
    u64 q1 = u64(q >> 64);
    const u64 q0 = u64(q);
    const u64 r1 = u1 - q1 * d1;
    const u128 t = u128(d0) * q1;
    u128 r = ((u128(r1) << 64) | u0) - t - d;
    ++q1;
    if (u64(r >> 64) >= q0) {
        --q1;
        r += d;
    }
    if (r >= d) {
        ++q1;
        r -= d;
    }
    rem = r;
    return q1;
}

// q = u / d for a normalised one-limb divisor and u[m-1] < d; returns the remainder.
u64 divmod_by_normalised_limb(const u64* u, std::size_t m, u64 d, u64* q, u64 top) {
    const u64 v = reciprocal_2by1(d);
    u64 rem = top;
    for (std::size_t i = m; i-- > 0;) q[i] = udivrem_2by1(rem, u[i], d, v, rem);
    return rem;
}

// q = u / d for a one-limb divisor; returns the remainder.
u64 divmod_by_limb(const u64* u, std::size_t m, u64 d, u64* q) {
    u64 rem = 0;
    for (std::size_t i = m; i-- > 0;) q[i] = div_2by1(rem, u[i], d, rem);
    return rem;
}

// Long division (Knuth, TAOCP vol. 2, 4.3.1, algorithm D) on normalised operands: un has m + 1 limbs, vn
// has n >= 2 limbs with its top bit set. Each quotient limb is estimated from the top three limbs of the
// remainder and the top two of the divisor, which is exact or one too large. Leaves the quotient in q
// (m - n + 1 limbs) and the normalised remainder in un.
void divmod_normalised(u64* un, std::size_t m, const u64* vn, std::size_t n, u64* q) {
    const u64 d1 = vn[n - 1];
    const u64 d0 = vn[n - 2];
    const u64 v = reciprocal_3by2(d1, d0);
    for (std::size_t j = m - n + 1; j-- > 0;) {
        const u64 u2 = un[j + n];
        const u64 u1 = un[j + n - 1];
        const u64 u0 = un[j + n - 2];
        u64 qhat;
        if (u2 == d1 && u1 == d0) {
            // The remainder's top limbs equal the divisor's: the quotient limb is 2^64 - 1 exactly.
            qhat = ~u64{0};
            u64 borrow = 0;
            u64 carry = 0;
            for (std::size_t i = 0; i < n; ++i) {
                const u128 p = u128(qhat) * vn[i] + carry;
                carry = u64(p >> 64);
                const u64 sub = u64(p);
                const u64 before = un[i + j];
                un[i + j] = before - sub - borrow;
                borrow = (before < sub) || (before - sub < borrow) ? 1 : 0;
            }
            un[j + n] = u2 - carry - borrow;
        } else {
            u128 rem;
            qhat = udivrem_3by2(u2, u1, u0, d1, d0, v, rem);
            // Subtract qhat times the divisor's lower n - 2 limbs; the top two limbs are the remainder rem.
            u64 borrow = 0;
            u64 carry = 0;
            for (std::size_t i = 0; i + 2 < n; ++i) {
                const u128 p = u128(qhat) * vn[i] + carry;
                carry = u64(p >> 64);
                const u64 sub = u64(p);
                const u64 before = un[i + j];
                un[i + j] = before - sub - borrow;
                borrow = (before < sub) || (before - sub < borrow) ? 1 : 0;
            }
            const u128 owed = u128(carry) + borrow;
            const bool negative = rem < owed;
            rem -= owed;
            un[j + n - 2] = u64(rem);
            un[j + n - 1] = u64(rem >> 64);
            un[j + n] = 0;
            if (negative) {
                // One too large: add the divisor back (the carry out cancels the borrow).
                --qhat;
                u64 c = 0;
                for (std::size_t i = 0; i < n; ++i) {
                    const u128 s = u128(un[i + j]) + vn[i] + c;
                    un[i + j] = u64(s);
                    c = u64(s >> 64);
                }
            }
        }
        q[j] = qhat;
    }
}

// Whether x (n limbs) has a bit set at or above `bits`.
bool exceeds_bits(const u64* x, std::size_t n, unsigned bits) {
    const std::size_t top = bits / 64;
    if (top >= n) return false;
    if ((x[top] >> (bits % 64)) != 0) return true;
    for (std::size_t i = top + 1; i < n; ++i)
        if (x[i] != 0) return true;
    return false;
}

}  // namespace

void divmod_limbs(const u64* u, std::size_t m, const u64* v, std::size_t n, u64* q, u64* r) {
    std::fill(q, q + m, u64{0});
    std::fill(r, r + n, u64{0});
    const std::size_t vn_len = significant_limbs(v, n);
    OMBRELIX_CHECK(vn_len != 0, "attempt to divide by zero");
    const std::size_t un_len = significant_limbs(u, m);
    if (un_len < vn_len) {
        std::copy(u, u + std::min(un_len, n), r);
        return;
    }
    if (un_len <= 2) {
        // Both fit in 128 bits: the compiler's own wide division.
        const u128 a = (u128(un_len > 1 ? u[1] : 0) << 64) | u[0];
        const u128 b = (u128(vn_len > 1 ? v[1] : 0) << 64) | v[0];
        const u128 quotient = a / b;
        const u128 remainder = a % b;
        q[0] = u64(quotient);
        if (m > 1) q[1] = u64(quotient >> 64);
        r[0] = u64(remainder);
        if (n > 1) r[1] = u64(remainder >> 64);
        return;
    }
    if (vn_len == 1) {
        // Normalise the divisor limb and shift the dividend with it.
        const unsigned s1 = static_cast<unsigned>(std::countl_zero(v[0]));
        const u64 d = v[0] << s1;
        u64 shifted[16];
        OMBRELIX_CHECK(un_len <= 16, "integer too wide for division");
        for (std::size_t i = un_len; i-- > 0;) {
            shifted[i] = (u[i] << s1) | (s1 != 0 && i > 0 ? u[i - 1] >> (64 - s1) : 0);
        }
        const u64 top = s1 != 0 ? u[un_len - 1] >> (64 - s1) : 0;
        r[0] = divmod_by_normalised_limb(shifted, un_len, d, q, top) >> s1;
        return;
    }
    // Normalise so that the divisor's top limb has its top bit set.
    const unsigned s = static_cast<unsigned>(std::countl_zero(v[vn_len - 1]));
    u64 vn[16];
    u64 un[17];
    OMBRELIX_CHECK(vn_len <= 16 && un_len <= 16, "integer too wide for division");
    for (std::size_t i = vn_len; i-- > 0;) {
        vn[i] = (v[i] << s) | (s != 0 && i > 0 ? v[i - 1] >> (64 - s) : 0);
    }
    un[un_len] = s != 0 ? u[un_len - 1] >> (64 - s) : 0;
    for (std::size_t i = un_len; i-- > 0;) {
        un[i] = (u[i] << s) | (s != 0 && i > 0 ? u[i - 1] >> (64 - s) : 0);
    }
    divmod_normalised(un, un_len, vn, vn_len, q);
    for (std::size_t i = 0; i < vn_len; ++i) {
        r[i] = (un[i] >> s) | (s != 0 ? un[i + 1] << (64 - s) : 0);
    }
}

std::string limbs_to_decimal(const u64* x, std::size_t n) {
    constexpr u64 chunk = 10000000000000000000ull;  // 10^19, the largest power of ten in one limb
    u64 work[16];
    OMBRELIX_CHECK(n <= 16, "integer too wide for text");
    std::copy(x, x + n, work);
    std::size_t len = significant_limbs(work, n);
    if (len == 0) return "0";
    std::string out;
    char digits[20];
    while (len > 0) {
        u64 rem = divmod_by_limb(work, len, chunk, work);
        len = significant_limbs(work, len);
        int count = 0;
        do {
            digits[count++] = char('0' + rem % 10);
            rem /= 10;
        } while (rem != 0);
        if (len > 0) {
            while (count < 19) digits[count++] = '0';
        }
        for (int i = 0; i < count; ++i) out.push_back(digits[i]);
    }
    std::reverse(out.begin(), out.end());
    return out;
}

std::string limbs_to_hex(const u64* x, std::size_t n) {
    std::size_t len = significant_limbs(x, n);
    std::string out = "0x";
    if (len == 0) return out + "0";
    bool leading = true;
    for (std::size_t i = len; i-- > 0;) {
        for (int shift = 60; shift >= 0; shift -= 4) {
            unsigned d = unsigned(x[i] >> shift) & 0xf;
            if (leading && d == 0) continue;
            leading = false;
            out.push_back(ascii::lower_hex_digit(d));
        }
    }
    return out;
}

ParseStatus parse_limbs(std::string_view digits, unsigned radix, u64* x, std::size_t n, unsigned bits) {
    std::fill(x, x + n, u64{0});
    if (digits.empty()) return ParseStatus::Empty;
    for (char c : digits) {
        const int d = ascii::digit_value(c);
        if (d < 0 || unsigned(d) >= radix) return ParseStatus::InvalidDigit;
        // x = x * radix + d, watching for overflow past n limbs
        u64 carry = u64(d);
        for (std::size_t i = 0; i < n; ++i) {
            u128 p = u128(x[i]) * radix + carry;
            x[i] = u64(p);
            carry = u64(p >> 64);
        }
        if (carry != 0) return ParseStatus::TooLarge;
        if (exceeds_bits(x, n, bits)) return ParseStatus::TooLarge;
    }
    return ParseStatus::Ok;
}

}  // namespace ombrelix::num::detail
