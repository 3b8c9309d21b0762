#include "ombrelix/num/digit_product.hpp"

#include <algorithm>

#include "ombrelix/base/internal_fault.hpp"

namespace ombrelix::num::detail {
namespace {

using u64 = std::uint64_t;
using u128 = unsigned __int128;

// Below this many digits the schoolbook product is faster than splitting.
constexpr std::size_t kKaratsubaThreshold = 40;

// The product is taken as a product of polynomials in the base: coefficient k of the result is the sum of
// a[i]·b[k-i], carried into digits only once at the end, so no step waits for a carry. Karatsuba's sums
// a0 + a1 grow by one bit per level: with fewer than 2^32 digits there are at most 27 levels, the inputs
// at level d stay below 2^(32+d) and every coefficient of a product of n/2^d digits below
// n·2^(64+d) <= 2^123.

// out[0, na + nb - 1) = a × b.
void schoolbook(const u64* a, std::size_t na, const u64* b, std::size_t nb, u128* out) {
    for (std::size_t k = 0; k + 1 < na + nb; ++k) {
        const std::size_t first = k >= nb ? k - nb + 1 : 0;
        const std::size_t last = std::min(k, na - 1);
        // Two sums side by side: each addition waits only for its own sum's previous one.
        u128 even = 0;
        u128 odd = 0;
        std::size_t i = first;
        for (; i < last; i += 2) {
            even += u128(a[i]) * b[k - i];
            odd += u128(a[i + 1]) * b[k - i - 1];
        }
        if (i == last) even += u128(a[i]) * b[k - i];
        out[k] = even + odd;
    }
}

// out[0, 2n - 1) = a × b, both n coefficients: with a = a0 + a1·x^h and b likewise,
// a × b = z0 + ((a0 + a1)(b0 + b1) - z0 - z2)·x^h + z2·x^2h, three products of half the size.
void karatsuba(const u64* a, const u64* b, std::size_t n, u128* out) {
    if (n < kKaratsubaThreshold) return schoolbook(a, n, b, n, out);
    const std::size_t h = n / 2;
    const std::size_t m = n - h;
    karatsuba(a, b, h, out);  // z0 in [0, 2h - 1)
    out[2 * h - 1] = 0;
    karatsuba(a + h, b + h, m, out + 2 * h);  // z2 in [2h, 2n - 1)
    std::vector<u64> sums(2 * m);
    u64* sa = sums.data();
    u64* sb = sa + m;
    for (std::size_t i = 0; i < m; ++i) {
        sa[i] = a[h + i] + (i < h ? a[i] : 0);
        sb[i] = b[h + i] + (i < h ? b[i] : 0);
    }
    std::vector<u128> z1(2 * m - 1);
    karatsuba(sa, sb, m, z1.data());
    for (std::size_t k = 0; k + 1 < 2 * h; ++k) z1[k] -= out[k];
    for (std::size_t k = 0; k + 1 < 2 * m; ++k) z1[k] -= out[2 * h + k];
    for (std::size_t k = 0; k + 1 < 2 * m; ++k) out[h + k] += z1[k];
}

// coefficients += a × b (coefficients long enough for a.size() + b.size() - 1 of them).
void add_product(std::span<const u64> a, std::span<const u64> b, u128* coefficients) {
    if (a.size() < b.size()) std::swap(a, b);
    if (b.empty()) return;
    if (b.size() < kKaratsubaThreshold) {
        std::vector<u128> part(a.size() + b.size() - 1);
        schoolbook(a.data(), a.size(), b.data(), b.size(), part.data());
        for (std::size_t k = 0; k < part.size(); ++k) coefficients[k] += part[k];
        return;
    }
    // Slices of a as long as b, each a balanced product.
    std::vector<u128> part(2 * b.size() - 1);
    for (std::size_t offset = 0; offset < a.size(); offset += b.size()) {
        const std::size_t len = std::min(b.size(), a.size() - offset);
        if (len < b.size()) return add_product(a.subspan(offset, len), b, coefficients + offset);
        karatsuba(a.data() + offset, b.data(), len, part.data());
        for (std::size_t k = 0; k < part.size(); ++k) coefficients[offset + k] += part[k];
    }
}

// (v / base, v % base) for a base up to 2^32, by three 64-bit divisions (a 128-bit division is a slow
// library call).
u128 divide(u128 v, u64 base, u64& rem) {
    const u64 high = u64(v >> 64);
    const u64 q_high = high / base;
    const u64 middle = ((high % base) << 32) | (u64(v) >> 32);
    const u64 q_middle = middle / base;
    const u64 low = ((middle % base) << 32) | (u64(v) & 0xffffffffu);
    rem = low % base;
    return (u128(q_high) << 64) + (u128(q_middle) << 32) + low / base;
}

template <u64 Base>
Digits carry(const std::vector<u128>& coefficients) {
    Digits out;
    out.reserve(coefficients.size() + 4);
    u128 c = 0;
    const auto put = [&](u128 v) {
        u64 digit = 0;
        if constexpr (Base == (u64(1) << 32)) {
            digit = u64(v) & 0xffffffffu;
            c = v >> 32;
        } else {
            c = divide(v, Base, digit);
        }
        out.push_back(static_cast<std::uint32_t>(digit));
    };
    for (const u128 k : coefficients) put(k + c);
    while (c != 0) put(c);
    while (!out.empty() && out.back() == 0) out.pop_back();
    return out;
}

}  // namespace

Digits multiply_add_digits(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b,
                           std::span<const std::uint32_t> addend, DigitBase base) {
    OMBRELIX_CHECK(a.size() < (u64(1) << 32) && b.size() < (u64(1) << 32), "number too long to multiply");
    const std::vector<u64> wide_a(a.begin(), a.end());
    const std::vector<u64> wide_b(b.begin(), b.end());
    std::vector<u128> coefficients(std::max(a.size() + b.size(), addend.size()), 0);
    add_product(wide_a, wide_b, coefficients.data());
    for (std::size_t k = 0; k < addend.size(); ++k) coefficients[k] += addend[k];
    return base == DigitBase::Binary ? carry<u64(1) << 32>(coefficients) : carry<kDecimalDigitBase>(coefficients);
}

}  // namespace ombrelix::num::detail
