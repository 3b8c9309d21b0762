#include "ombrelix/num/wide_mul_div.hpp"

#include <array>
#include <bit>
#include <cstddef>
#include <utility>

namespace ombrelix::num {
namespace {

using u64 = std::uint64_t;
using u128 = unsigned __int128;

// p = a * b for a of NA limbs and b of NB limbs, p of NA + NB limbs: schoolbook rows, unrolled.
template <std::size_t NA, std::size_t NB>
void multiply_rows(const u64* a, const u64* b, u64* p) {
    for (std::size_t i = 0; i < NA; ++i) {
        u64 carry = 0;
        for (std::size_t j = 0; j < NB; ++j) {
            const u128 t = u128(a[i]) * b[j] + (i == 0 ? 0 : p[i + j]) + carry;
            p[i + j] = u64(t);
            carry = u64(t >> 64);
        }
        p[i + NB] = carry;
    }
}

using MultiplyRows = void (*)(const u64*, const u64*, u64*);

template <std::size_t... I>
constexpr std::array<MultiplyRows, 16> multiply_table(std::index_sequence<I...>) {
    return {&multiply_rows<I / 4 + 1, I % 4 + 1>...};
}

// The product of a (na limbs) and b (nb limbs), both non-zero, into p[0, na + nb); returns its significant
// limbs, which are na + nb or one fewer.
std::size_t multiply_limbs(const U256& a, std::size_t na, const U256& b, std::size_t nb, u64* p) {
    static constexpr std::array<MultiplyRows, 16> kByLimbCounts = multiply_table(std::make_index_sequence<16>());
    kByLimbCounts[(na - 1) * 4 + (nb - 1)](a.limbs().data(), b.limbs().data(), p);
    return p[na + nb - 1] == 0 ? na + nb - 1 : na + nb;
}

// The quotient of p (pl limbs, then zeros up to nine) by 2^k: a shift.
WideQuotient shift_quotient(const u64* p, std::size_t pl, unsigned k) {
    // The quotient fits when the product has at most 256 + k bits.
    const std::size_t product_bits = pl * 64 - std::size_t(std::countl_zero(p[pl - 1]));
    if (product_bits > 256 + k) return {U256(), false, false};
    const std::size_t limb_shift = k / 64;
    const unsigned s = k % 64;
    const u64* from = p + limb_shift;
    auto limb = [&](std::size_t i) { return detail::shift_right_into(from[i], from[i + 1], s); };
    u64 below = from[0] & ((u64{1} << s) - 1);
    for (std::size_t i = 0; i < limb_shift; ++i) below |= p[i];
    return {U256::from_limbs({limb(0), limb(1), limb(2), limb(3)}), true, below != 0};
}

// Whether p (eight limbs) has its high half (limbs 4 to 7) below d.
bool high_half_below(const u64* p, const U256& d) {
    for (std::size_t i = 4; i-- > 0;) {
        if (p[i + 4] != d.limb(i)) return p[i + 4] < d.limb(i);
    }
    return false;
}

// The quotient of p (pl limbs, then zeros up to nine) by d (dl limbs, not a power of two), where it fits in
// 256 bits.
WideQuotient divide_product(const u64* p, std::size_t pl, const U256& d, std::size_t dl) {
    if (pl < dl) return {U256(), true, true};
    std::array<u64, 8> q{};
    std::array<u64, 4> r{};
    detail::divide_limbs(p, pl, d.limbs().data(), dl, q.data(), r.data());
    return {U256::from_limbs({q[0], q[1], q[2], q[3]}), true, (r[0] | r[1] | r[2] | r[3]) != 0};
}

// k when x (n limbs, the top one non-zero) is 2^k, else -1.
int power_of_two_exponent(const U256& x, std::size_t n) {
    const u64 top = x.limb(n - 1);
    if ((top & (top - 1)) != 0 || (n > 1 && detail::significant_limbs(x.limbs().data(), n - 1) != 0)) return -1;
    return int(64 * (n - 1)) + std::countr_zero(top);
}

}  // namespace

WideQuotient detail::two_limb_mul_div(const U256& a, const U256& b, const U256& d) {
    const std::size_t dl = d.limb(1) != 0 ? 2 : 1;
    OMBRELIX_CHECK(d.limb(dl - 1) != 0, "attempt to divide by zero");
    u64 p[9] = {};
    multiply_rows<2, 2>(a.limbs().data(), b.limbs().data(), p);
    const std::size_t pl = detail::significant_limbs(p, 4);
    if (pl == 0) return {U256(), true, false};
    return divide_product(p, pl, d, dl);  // a product of four limbs over at most two fits
}

WideQuotient detail::multi_limb_mul_div(const U256& a, const U256& b, const U256& d) {
    const std::size_t dl = detail::significant_limbs(d.limbs().data(), 4);
    OMBRELIX_CHECK(dl != 0, "attempt to divide by zero");
    const std::size_t na = detail::significant_limbs(a.limbs().data(), 4);
    const std::size_t nb = detail::significant_limbs(b.limbs().data(), 4);
    if (na == 0 || nb == 0) return {U256(), true, false};
    u64 p[9] = {};
    const std::size_t pl = multiply_limbs(a, na, b, nb, p);

    // Powers of two (Q96, Q128 denominators) are a shift.
    if (const int k = power_of_two_exponent(d, dl); k >= 0) return shift_quotient(p, pl, unsigned(k));
    // The quotient fits in 256 bits exactly when the high half of the product is below d; a product of at
    // most four limbs has none.
    if (pl > 4 && !high_half_below(p, d)) return {U256(), false, false};
    return divide_product(p, pl, d, dl);
}

}  // namespace ombrelix::num
