#include "ombrelix/num/float_digits.hpp"

#include <array>
#include <cmath>

#include <fmt/format.h>

#include "ombrelix/num/uint.hpp"

namespace ombrelix::num {
namespace {

using u128 = unsigned __int128;

constexpr int kFastMinExponent = -33;  // 1e-33 <= magnitude
constexpr int kFastMaxExponent = 29;   // magnitude < 1e30
constexpr std::uint64_t kTenPow17 = 100'000'000'000'000'000;
constexpr std::uint64_t kTenPow18 = 1'000'000'000'000'000'000;

// 10^0 .. 10^51: the factors that bring a magnitude of at least 1e-33 to 18 digits, from an estimated
// exponent one below its own.
constexpr int kMaxFactor = 18 - kFastMinExponent;
const std::array<U256, kMaxFactor + 1>& powers_of_ten() {
    static const auto table = [] {
        std::array<U256, kMaxFactor + 1> t{};
        t[0] = U256(1u);
        for (std::size_t i = 1; i < t.size(); ++i) t[i] = t[i - 1] * U256(10u);
        return t;
    }();
    return table;
}

// q + 1 when the remainder r of a division by d is above half of d, or exactly half and q is odd.
std::uint64_t rounded(std::uint64_t q, bool above_half, bool exactly_half) {
    return above_half || (exactly_half && (q & 1) != 0) ? q + 1 : q;
}

// m × 2^e × 10^p rounded half to even, for a result below 2^64. A factor p >= 0 comes with e <= 0 (the
// magnitude is then below 10^19, so below 2^64 × 2^0): the product is shifted right exactly. A divisor 10^-p
// comes with a magnitude of at least 10^17, whose e is at least -7: the division fits 128 bits.
std::uint64_t scaled(std::uint64_t m, int e, int p) {
    if (p >= 0) {
        const U256 product = U256(m) * powers_of_ten()[static_cast<std::size_t>(p)];
        const auto shift = static_cast<unsigned>(-e);
        if (shift == 0) return product.low_u64();
        const U256 quotient = product >> shift;
        const U256 remainder = product - (quotient << shift);
        const U256 half = U256::power_of_two(shift - 1);
        return rounded(quotient.low_u64(), remainder > half, remainder == half);
    }
    const u128 numerator = u128{m} << (e > 0 ? e : 0);
    u128 divisor = 1;
    for (int i = 0; i < -p; ++i) divisor *= 10;
    divisor <<= (e < 0 ? -e : 0);
    const u128 quotient = numerator / divisor;
    const u128 twice_remainder = 2 * (numerator - quotient * divisor);
    return rounded(static_cast<std::uint64_t>(quotient), twice_remainder > divisor, twice_remainder == divisor);
}

}  // namespace

FloatDigits shortest_digits(double value) {
    // fmt's Dragonbox: the shortest, nearest, ties-to-even digits, the same rule as std::to_chars.
    const auto decimal = fmt::detail::dragonbox::to_decimal(std::fabs(value));
    return FloatDigits{decimal.significand, decimal.exponent};
}

std::optional<FloatDigits> eighteen_digits(long double value) {
    int binary_exponent = 0;
    const long double fraction = std::frexp(std::fabs(value), &binary_exponent);  // in [0.5, 1)
    const auto m = static_cast<std::uint64_t>(std::ldexp(fraction, 64));          // exact: 64 bits of precision
    const int e = binary_exponent - 64;
    // floor(log10(2^(binary_exponent - 1))): the decimal exponent of the magnitude or one less.
    int k = static_cast<int>(std::floor((binary_exponent - 1) * 0.30102999566398120));
    if (k < kFastMinExponent - 1 || k > kFastMaxExponent) return std::nullopt;
    std::uint64_t digits = scaled(m, e, 17 - k);
    if (digits >= kTenPow18) {  // the exponent was one short, or the digits rounded up to 10^18
        ++k;
        digits = scaled(m, e, 17 - k);
    }
    if (k < kFastMinExponent || k > kFastMaxExponent || digits < kTenPow17 || digits >= kTenPow18) {
        return std::nullopt;
    }
    return FloatDigits{digits, k - 17};
}

}  // namespace ombrelix::num
