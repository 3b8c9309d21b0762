#include "ombrelix/num/wide_mul_div.hpp"

#include <array>
#include <bit>

namespace ombrelix::num {
namespace {

using u64 = std::uint64_t;
using u128 = unsigned __int128;

// p = a * b, eight limbs.
void multiply(const U256& a, const U256& b, u64 (&p)[8]) {
    for (u64& l : p) l = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const u64 ai = a.limb(i);
        if (ai == 0) continue;
        u64 carry = 0;
        for (std::size_t j = 0; j < 4; ++j) {
            const u128 t = u128(ai) * b.limb(j) + p[i + j] + carry;
            p[i + j] = u64(t);
            carry = u64(t >> 64);
        }
        p[i + 4] = carry;
    }
}

// The quotient by 2^shift: a shift of the product.
WideQuotient shift_quotient(const u64 (&p)[8], unsigned shift) {
    const unsigned limb_shift = shift / 64;
    const unsigned bit_shift = shift % 64;
    auto at = [&](unsigned i) { return i < 8 ? p[i] : u64{0}; };
    std::array<u64, 4> q{};
    for (unsigned i = 0; i < 4; ++i) {
        q[i] = at(i + limb_shift) >> bit_shift;
        if (bit_shift != 0) q[i] |= at(i + limb_shift + 1) << (64 - bit_shift);
    }
    // The quotient fits when nothing of the product lies at or above bit 256 + shift.
    bool fits = true;
    const unsigned top = 256 + shift;
    for (unsigned i = top / 64; i < 8; ++i) {
        const u64 mask = i == top / 64 ? ~u64{0} << (top % 64) : ~u64{0};
        if ((p[i] & mask) != 0) fits = false;
    }
    bool remainder = false;
    for (unsigned i = 0; i < limb_shift; ++i) remainder |= p[i] != 0;
    if (bit_shift != 0) remainder |= (p[limb_shift] & ((u64{1} << bit_shift) - 1)) != 0;
    return {U256::from_limbs(q), fits, remainder};
}

bool is_power_of_two(const U256& d) {
    unsigned nonzero = 0;
    bool single_bit = true;
    for (std::size_t i = 0; i < 4; ++i) {
        const u64 l = d.limb(i);
        if (l == 0) continue;
        ++nonzero;
        single_bit = single_bit && (l & (l - 1)) == 0;
    }
    return nonzero == 1 && single_bit;
}

}  // namespace

WideQuotient wide_mul_div(const U256& a, const U256& b, const U256& d) {
    OMBRELIX_CHECK(!d.is_zero(), "attempt to divide by zero");
    u64 p[8];
    multiply(a, b, p);
    // Powers of two (Q96, Q128 denominators) are a shift.
    if (is_power_of_two(d)) return shift_quotient(p, d.countr_zero());

    // The quotient fits in 256 bits exactly when the high half of the product is below d.
    const U256 high = U256::from_limbs({p[4], p[5], p[6], p[7]});
    if (high >= d) return {U256(), false, false};
    const std::size_t product_limbs = std::max<std::size_t>(detail::significant_limbs(p, 8), 1);
    const std::size_t divisor_limbs = detail::significant_limbs(d.limbs().data(), 4);
    u64 q[8] = {};
    u64 r[4] = {};
    detail::divmod_limbs(p, product_limbs, d.limbs().data(), divisor_limbs, q, r);
    return {U256::from_limbs({q[0], q[1], q[2], q[3]}), true, (r[0] | r[1] | r[2] | r[3]) != 0};
}

}  // namespace ombrelix::num
