#include "ombrelix/num/wide_mul_div.hpp"

#include <array>

namespace ombrelix::num {

WideQuotient wide_mul_div(const U256& a, const U256& b, const U256& d) {
    OMBRELIX_CHECK(!d.is_zero(), "attempt to divide by zero");
    const U512 product = widening_mul(a, b);
    const auto& p = product.limbs();
    const bool product_is_narrow = (p[4] | p[5] | p[6] | p[7]) == 0;

    // Powers of two (Q96, Q128 denominators) are a shift.
    const unsigned shift = d.countr_zero();
    if (d == U256::power_of_two(shift)) {
        const U512 q = product >> shift;
        const bool fits = (q.limb(4) | q.limb(5) | q.limb(6) | q.limb(7)) == 0;
        const bool remainder = !(product - (q << shift)).is_zero();
        return {q.truncate<256>(), fits, remainder};
    }
    if (product_is_narrow) {
        const U256 low = product.truncate<256>();
        auto [q, r] = divmod(low, d);
        return {q, true, !r.is_zero()};
    }
    // The quotient fits in 256 bits exactly when the high half of the product is below d.
    const U256 high = (product >> 256).truncate<256>();
    if (high >= d) return {U256(), false, false};
    auto [q, r] = divmod(product, d);
    return {q.truncate<256>(), true, !r.is_zero()};
}

}  // namespace ombrelix::num
