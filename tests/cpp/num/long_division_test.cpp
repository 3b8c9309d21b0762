// The long division behind / and %, divmod and wide_mul_div, against restoring binary division (one bit of
// quotient per step, nothing but shifts, comparisons and subtractions), on random operands of every limb
// count and on the operands that drive the rare branches: divisors of 1 and 2, the limb boundaries, all
// ones, quotients that do not fit.
#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "ombrelix/num/uint.hpp"
#include "ombrelix/num/wide_mul_div.hpp"

namespace ombrelix::num {
namespace {

template <unsigned A, unsigned B>
std::pair<Uint<A>, Uint<B>> reference_divmod(const Uint<A>& u, const Uint<B>& v) {
    Uint<A> q;
    Uint<B + 1> r;  // below 2v
    const Uint<B + 1> divisor(v);
    for (unsigned bit = A; bit-- > 0;) {
        r = (r << 1) | Uint<B + 1>(u.bit(bit) ? 1u : 0u);
        if (r >= divisor) {
            r = r - divisor;
            q = q | Uint<A>::power_of_two(bit);
        }
    }
    return {q, r.template truncate<B>()};
}

// Values that sit on limb boundaries or fill them.
std::vector<U256> edge_values() {
    std::vector<U256> values = {U256(1u), U256(2u), U256(3u), U256::max(), U256::max() - U256(1u)};
    for (unsigned k : {32u, 63u, 64u, 96u, 127u, 128u, 160u, 191u, 192u, 255u}) {
        const U256 p = U256::power_of_two(k);
        values.push_back(p);
        values.push_back(p - U256(1u));
        values.push_back(p + U256(1u));
    }
    return values;
}

// A random value of 0 to 4 significant limbs, its limbs random or one of the patterns long division trips on.
U256 random_value(std::mt19937_64& rng) {
    static constexpr std::uint64_t kPatterns[] = {0, 1, ~0ull, 1ull << 63, (1ull << 63) - 1, ~0ull - 1};
    std::array<std::uint64_t, 4> limbs{};
    const auto count = std::size_t(rng() % 5);
    for (std::size_t i = 0; i < count; ++i) limbs[i] = rng() % 4 == 0 ? kPatterns[rng() % 6] : rng() >> (rng() % 64);
    return U256::from_limbs(limbs);
}

void expect_divmod_matches(const U512& u, const U256& v) {
    const auto [q, r] = divmod(u, v);
    const auto [rq, rr] = reference_divmod(u, v);
    EXPECT_EQ(q, rq) << u.to_hex() << " / " << v.to_hex();
    EXPECT_EQ(r, rr) << u.to_hex() << " % " << v.to_hex();
}

void expect_mul_div_matches(const U256& a, const U256& b, const U256& d) {
    const WideQuotient w = wide_mul_div(a, b, d);
    const auto [rq, rr] = reference_divmod(widening_mul(a, b), d);
    const bool fits = rq.bit_width() <= 256;
    ASSERT_EQ(w.fits, fits) << a.to_hex() << " * " << b.to_hex() << " / " << d.to_hex();
    if (!fits) return;
    EXPECT_EQ(w.value, rq.truncate<256>()) << a.to_hex() << " * " << b.to_hex() << " / " << d.to_hex();
    EXPECT_EQ(w.remainder, !rr.is_zero()) << a.to_hex() << " * " << b.to_hex() << " / " << d.to_hex();
}

TEST(LongDivision, RandomOperandsOfEveryLimbCount) {
    std::mt19937_64 rng(15);
    for (int i = 0; i < 4000; ++i) {
        const U256 v = random_value(rng);
        if (v.is_zero()) continue;
        const U512 u = widening_mul(random_value(rng), random_value(rng)) + U512(random_value(rng));
        expect_divmod_matches(u, v);
        const U256 x = random_value(rng);
        EXPECT_EQ(x / v, (reference_divmod(x, v).first));
        EXPECT_EQ(x % v, (reference_divmod(x, v).second));
    }
}

TEST(LongDivision, EdgeOperands) {
    const std::vector<U256> edges = edge_values();
    for (const U256& v : edges) {
        for (const U256& a : edges) {
            for (const U256& b : edges) expect_divmod_matches(widening_mul(a, b), v);
            expect_divmod_matches(U512(a), v);
        }
    }
}

TEST(LongDivision, RemainderEqualToTheDivisorsTopLimbs) {
    // Partial remainders whose top two limbs equal the divisor's take the quotient limb 2^64 - 1.
    const U256 v = U256::from_limbs({5, 0, ~0ull, ~0ull});
    const U512 u = U512::from_limbs({3, 7, 0, ~0ull, ~0ull - 1, ~0ull, 0, 0});
    expect_divmod_matches(u, v);
    expect_divmod_matches(U512::from_limbs({0, 0, 0, ~0ull, ~0ull, 0, 0, 0}), U256::from_limbs({1, 0, ~0ull, ~0ull}));
    // The same for a quotient of one limb by two-limb divisors, once with the partial remainder overflowing a
    // limb while the estimate is corrected.
    expect_divmod_matches(U512::from_limbs({7, 4, ~0ull, 0, 0, 0, 0, 0}), U256::from_limbs({5, ~0ull, 0, 0}));
    expect_divmod_matches(U512::from_limbs({7, ~0ull - 1, ~0ull, 0, 0, 0, 0, 0}),
                          U256::from_limbs({~0ull, ~0ull, 0, 0}));
}

TEST(WideMulDiv, AgreesWithTheReferenceOnRandomAndEdgeOperands) {
    std::mt19937_64 rng(16);
    for (int i = 0; i < 4000; ++i) {
        const U256 d = random_value(rng);
        if (!d.is_zero()) expect_mul_div_matches(random_value(rng), random_value(rng), d);
    }
    const std::vector<U256> edges = edge_values();
    for (const U256& d : edges) {
        for (const U256& a : edges) {
            for (const U256& b : {U256(), U256(1u), U256(997000u), U256::power_of_two(96), U256::max()}) {
                expect_mul_div_matches(a, b, d);
            }
        }
    }
}

TEST(WideMulDiv, QuotientJustInsideAndJustOutside256Bits) {
    const U256 max = U256::max();
    // (2^256 - 1) * d / d fits exactly; one more unit of product per d does not.
    for (const U256& d : {U256(3u), U256::power_of_two(64) + U256(1u), U256::power_of_two(200) + U256(7u)}) {
        expect_mul_div_matches(max, d, d);
        expect_mul_div_matches(max, d + U256(1u), d);
    }
    expect_mul_div_matches(max, max, U256(1u));
    expect_mul_div_matches(max, max, max - U256(1u));
}

}  // namespace
}  // namespace ombrelix::num
