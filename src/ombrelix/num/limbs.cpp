#include "ombrelix/num/limbs.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

#include "ombrelix/core/internal_fault.hpp"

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

// q = u / d for a one-limb divisor; returns the remainder.
u64 divmod_by_limb(const u64* u, std::size_t m, u64 d, u64* q) {
    u64 rem = 0;
    for (std::size_t i = m; i-- > 0;) q[i] = div_2by1(rem, u[i], d, rem);
    return rem;
}

// Knuth's algorithm D (TAOCP vol. 2, 4.3.1) on normalised operands: un has m + 1 limbs, vn has n >= 2 limbs
// with its top bit set. Leaves the quotient in q (m - n + 1 limbs) and the normalised remainder in un.
void divmod_normalised(u64* un, std::size_t m, const u64* vn, std::size_t n, u64* q) {
    const u64 v_top = vn[n - 1];
    const u64 v_next = vn[n - 2];
    for (std::size_t j = m - n + 1; j-- > 0;) {
        // Estimate the quotient limb from the top two limbs of the remainder; it is at most two too large.
        u64 qhat;
        u64 rhat;
        bool rhat_overflow = false;
        if (un[j + n] >= v_top) {
            qhat = ~u64{0};
            u128 r = u128(un[j + n - 1]) + v_top;
            rhat = u64(r);
            rhat_overflow = (r >> 64) != 0;
        } else {
            qhat = div_2by1(un[j + n], un[j + n - 1], v_top, rhat);
        }
        while (!rhat_overflow && u128(qhat) * v_next > ((u128(rhat) << 64) | un[j + n - 2])) {
            --qhat;
            u128 r = u128(rhat) + v_top;
            rhat = u64(r);
            rhat_overflow = (r >> 64) != 0;
        }
        // un[j .. j+n] -= qhat * vn
        u64 borrow = 0;
        u64 carry = 0;
        for (std::size_t i = 0; i < n; ++i) {
            u128 p = u128(qhat) * vn[i] + carry;
            carry = u64(p >> 64);
            u64 sub = u64(p);
            u64 before = un[i + j];
            u64 diff = before - sub - borrow;
            borrow = (before < sub) || (before - sub < borrow) ? 1 : 0;
            un[i + j] = diff;
        }
        u64 before = un[j + n];
        un[j + n] = before - carry - borrow;
        bool negative = before < carry || before - carry < borrow;
        if (negative) {
            // The estimate was one too large: add the divisor back.
            --qhat;
            u64 c = 0;
            for (std::size_t i = 0; i < n; ++i) {
                u128 s = u128(un[i + j]) + vn[i] + c;
                un[i + j] = u64(s);
                c = u64(s >> 64);
            }
            un[j + n] += c;
        }
        q[j] = qhat;
    }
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
    if (vn_len == 1) {
        r[0] = divmod_by_limb(u, un_len, v[0], q);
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
    static constexpr char hex[] = "0123456789abcdef";
    std::size_t len = significant_limbs(x, n);
    std::string out = "0x";
    if (len == 0) return out + "0";
    bool leading = true;
    for (std::size_t i = len; i-- > 0;) {
        for (int shift = 60; shift >= 0; shift -= 4) {
            unsigned d = unsigned(x[i] >> shift) & 0xf;
            if (leading && d == 0) continue;
            leading = false;
            out.push_back(hex[d]);
        }
    }
    return out;
}

ParseStatus parse_limbs(std::string_view digits, unsigned radix, u64* x, std::size_t n, unsigned bits) {
    std::fill(x, x + n, u64{0});
    if (digits.empty()) return ParseStatus::Empty;
    for (char c : digits) {
        unsigned d;
        if (c >= '0' && c <= '9') {
            d = unsigned(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            d = unsigned(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            d = unsigned(c - 'A' + 10);
        } else {
            return ParseStatus::InvalidDigit;
        }
        if (d >= radix) return ParseStatus::InvalidDigit;
        // x = x * radix + d, watching for overflow past n limbs
        u64 carry = d;
        for (std::size_t i = 0; i < n; ++i) {
            u128 p = u128(x[i]) * radix + carry;
            x[i] = u64(p);
            carry = u64(p >> 64);
        }
        if (carry != 0) return ParseStatus::TooLarge;
        if (bits % 64 != 0 && (x[n - 1] >> (bits % 64)) != 0) return ParseStatus::TooLarge;
    }
    return ParseStatus::Ok;
}

}  // namespace ombrelix::num::detail
