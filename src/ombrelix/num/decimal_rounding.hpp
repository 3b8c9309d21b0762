#pragma once
// Internal to the decimal's implementation files: raw construction, powers of ten and the one rounding
// rule every inexact result goes through (half to even at the largest scale that fits).
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "ombrelix/num/decimal.hpp"
#include "ombrelix/num/uint.hpp"

namespace ombrelix::num {

using u128 = unsigned __int128;

inline constexpr u128 kMantissaLimit = u128{1} << 96;  // first value that no longer fits

// 10^0 .. 10^38, all below 2^128.
inline constexpr std::array<u128, 39> kPow10 = [] {
    std::array<u128, 39> t{};
    t[0] = 1;
    for (std::size_t i = 1; i < t.size(); ++i) t[i] = t[i - 1] * 10;
    return t;
}();

struct DecimalBuilder {
    // No checks: the caller guarantees mantissa < 2^96 and scale <= 28.
    static constexpr Decimal make(u128 mantissa, std::uint32_t scale, bool negative) {
        Decimal d;
        d.lo_ = static_cast<std::uint64_t>(mantissa);
        d.hi_ = static_cast<std::uint32_t>(mantissa >> 64);
        d.scale_ = static_cast<std::uint8_t>(scale);
        d.negative_ = negative;
        return d;
    }
};

// The exact intermediate of products of two mantissas and of sums aligned to a much larger scale.
inline U256 wide_product(u128 a, u128 b) { return U256::from_u128(a) * U256::from_u128(b); }

struct Fitted {
    u128 mantissa;
    std::uint32_t scale;
};

// Drops at least `min_drop` digits, and as many more as needed, from `value` (a magnitude at `scale`, which
// may exceed 28) until the scale is at most 28 and the mantissa is below 2^96, rounding half to even over
// everything dropped. `sticky` says that nonzero digits below `value` were already cut off (then min_drop
// must be at least 1). Nothing when even scale 0 does not fit.
std::optional<Fitted> round_to_fit(u128 value, std::uint32_t scale, std::uint32_t min_drop = 0, bool sticky = false);
std::optional<Fitted> round_to_fit(const U256& value, std::uint32_t scale);

// The decimal digits × 10^exponent (with the sign), rounded half to even to at most 28 fraction digits,
// trailing zeros removed; NaN when its magnitude exceeds 2^96 - 1.
Decimal decimal_from_digits(bool negative, std::uint64_t digits, int exponent);

// The decimal of a text in std::to_chars's scientific form ("-d.ddde+x", at most 19 digits), rounded half
// to even to at most 28 fraction digits, trailing zeros removed; NaN when its magnitude exceeds 2^96 - 1.
Decimal decimal_from_scientific(std::string_view text);

}  // namespace ombrelix::num
