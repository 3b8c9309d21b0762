// The four checked operations. Each computes the exact result where it fits and otherwise hands an exact
// (or exactly truncated) magnitude to round_to_fit, so every result is rounded once, half to even.
#include <algorithm>

#include "ombrelix/num/decimal.hpp"
#include "ombrelix/num/decimal_rounding.hpp"

namespace ombrelix::num {

namespace {

constexpr u128 kU64Limit = u128{1} << 64;

// (2^127 - 1) / 10^d: a mantissa below it can be scaled by 10^d and still be added to another mantissa
// without leaving 128 bits.
constexpr std::array<u128, 29> kAlignLimit = [] {
    std::array<u128, 29> t{};
    for (std::size_t d = 0; d < t.size(); ++d) t[d] = ((u128{1} << 127) - 1) / kPow10[d];
    return t;
}();

// 2^96 / 10^j: a quotient q below it leaves room for j more digits, since (q + 1) * 10^j <= 2^96.
constexpr std::array<u128, 20> kRoomFor = [] {
    std::array<u128, 20> t{};
    for (std::size_t j = 0; j < t.size(); ++j) t[j] = kMantissaLimit / kPow10[j];
    return t;
}();

std::optional<Decimal> make(const std::optional<Fitted>& fitted, bool negative) {
    if (!fitted) return std::nullopt;
    return DecimalBuilder::make(fitted->mantissa, fitted->scale, negative);
}

std::optional<Decimal> make(u128 magnitude, std::uint32_t scale, bool negative) {
    if (magnitude < kMantissaLimit && scale <= Decimal::kMaxScale)
        return DecimalBuilder::make(magnitude, scale, negative);
    return make(round_to_fit(magnitude, scale), negative);
}

// x and y at one scale, each below 2^127. A difference that cancels out is a positive zero unless both
// operands are negative, as in IEEE arithmetic.
std::optional<Decimal> add_aligned(u128 x, bool x_negative, u128 y, bool y_negative, std::uint32_t scale) {
    if (x_negative == y_negative) return make(x + y, scale, x_negative);
    if (x >= y) return make(x - y, scale, x_negative && x != y);
    return make(y - x, scale, y_negative);
}

std::optional<Decimal> add_wide(const U256& x, bool x_negative, const U256& y, bool y_negative, std::uint32_t scale) {
    if (x_negative == y_negative) return make(round_to_fit(x + y, scale), x_negative);
    if (y < x) return make(round_to_fit(x - y, scale), x_negative);
    return make(round_to_fit(y - x, scale), y_negative);  // x == y cannot happen: their scales differ
}

}  // namespace

std::optional<Decimal> Decimal::checked_add(const Decimal& rhs) const {
    if (nan_ || rhs.nan_) return nan();
    u128 x = mantissa();
    u128 y = rhs.mantissa();
    if (scale_ == rhs.scale_) return add_aligned(x, negative_, y, rhs.negative_, scale_);
    const std::uint32_t scale = std::max<std::uint32_t>(scale_, rhs.scale_);
    u128& low = scale_ < rhs.scale_ ? x : y;
    const std::uint32_t shift = scale - std::min<std::uint32_t>(scale_, rhs.scale_);
    if (low <= kAlignLimit[shift]) {
        low *= kPow10[shift];
        return add_aligned(x, negative_, y, rhs.negative_, scale);
    }
    const U256 wx = scale_ < rhs.scale_ ? wide_product(x, kPow10[shift]) : U256::from_u128(x);
    const U256 wy = scale_ < rhs.scale_ ? U256::from_u128(y) : wide_product(y, kPow10[shift]);
    return add_wide(wx, negative_, wy, rhs.negative_, scale);
}

std::optional<Decimal> Decimal::checked_mul(const Decimal& rhs) const {
    if (nan_ || rhs.nan_) return nan();
    const u128 x = mantissa();
    const u128 y = rhs.mantissa();
    const std::uint32_t scale = std::uint32_t{scale_} + rhs.scale_;
    const bool negative = negative_ != rhs.negative_;
    if (x < kU64Limit && y < kU64Limit) return make(x * y, scale, negative);
    return make(round_to_fit(wide_product(x, y), scale), negative);
}

std::optional<Decimal> Decimal::checked_div(const Decimal& rhs) const {
    if (nan_ || rhs.nan_) return nan();
    const u128 divisor = rhs.mantissa();
    if (divisor == 0) return std::nullopt;
    const bool negative = negative_ != rhs.negative_;
    const int natural_scale = int{scale_} - int{rhs.scale_};
    const std::uint32_t base_scale = static_cast<std::uint32_t>(std::max(natural_scale, 0));
    const u128 dividend = mantissa();
    if (dividend == 0) return DecimalBuilder::make(0, base_scale, negative);

    // Long division, several digits a step: q holds the quotient at scale t, r the remainder.
    const std::uint32_t step = divisor < kU64Limit ? 19 : 9;  // r * 10^step stays below 2^128
    u128 q = dividend / divisor;
    u128 r = dividend - q * divisor;
    auto extend = [&](std::uint32_t digits) {
        const u128 x = r * kPow10[digits];
        const u128 d = x / divisor;
        q = q * kPow10[digits] + d;
        r = x - d * divisor;
    };

    // A negative natural scale: the quotient needs at least scale 0, which must hold its integer part.
    for (std::uint32_t missing = static_cast<std::uint32_t>(std::max(-natural_scale, 0)); missing > 0;) {
        const std::uint32_t j = std::min(missing, step);
        if (q > kMaxMantissa / kPow10[j]) return std::nullopt;
        extend(j);
        if (q > kMaxMantissa) return std::nullopt;
        missing -= j;
    }
    std::uint32_t t = base_scale;
    if (r == 0) return DecimalBuilder::make(q, t, negative);

    while (r != 0 && t < kMaxScale) {
        std::uint32_t j = std::min(kMaxScale - t, step);
        while (j > 0 && q >= kRoomFor[j]) --j;
        if (j == 0) break;
        extend(j);
        t += j;
    }
    // The room check is conservative by at most one digit: try it exactly.
    if (r != 0 && t < kMaxScale) {
        const u128 x = r * 10;
        const u128 d = x / divisor;
        if (q * 10 + d < kMantissaLimit) {
            q = q * 10 + d;
            r = x - d * divisor;
            ++t;
        }
    }
    if (r == 0) {
        // Exact: the smallest scale (not below the natural one) that holds it.
        while (t > base_scale && q % 10 == 0) {
            q /= 10;
            --t;
        }
        return DecimalBuilder::make(q, t, negative);
    }
    const u128 twice = r * 2;
    if (twice > divisor || (twice == divisor && (q & 1) != 0)) {
        if (++q == kMantissaLimit) return make(round_to_fit(q - 1, t, 1, true), negative);
    }
    return DecimalBuilder::make(q, t, negative);
}

}  // namespace ombrelix::num
