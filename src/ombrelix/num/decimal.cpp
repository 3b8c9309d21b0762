/*
 * Implements Decimal construction, rescaling, text output, conversion to double and ordering. The
 * four arithmetic operators wrap the checked operations and turn any failure into NaN. Every value
 * is built through DecimalBuilder::make. from_parts checks the 96-bit and scale-28 limits first,
 * while the internal paths depend on their own inputs already being in range.
 */
#include "ombrelix/num/decimal.hpp"

#include <charconv>
#include <cmath>
#include <cstring>

#include "ombrelix/num/decimal_rounding.hpp"
#include "ombrelix/num/float_digits.hpp"

namespace ombrelix::num {

namespace {

// Writes the decimal digits of v (no sign) at `out`; returns the end. At most 39 digits.
char* write_digits(u128 v, char* out) {
    // 10^19 is the largest power of ten that fits in 64 bits, so each low group holds exactly 19
    // decimal digits.
    constexpr std::uint64_t k1e19 = 10'000'000'000'000'000'000ull;
    if (v <= UINT64_MAX) return std::to_chars(out, out + 20, static_cast<std::uint64_t>(v)).ptr;
    const u128 high = v / k1e19;
    const auto low = static_cast<std::uint64_t>(v - high * k1e19);
    char* p = write_digits(high, out);
    char buf[20];
    char* e = std::to_chars(buf, buf + 20, low).ptr;
    const auto n = static_cast<std::size_t>(e - buf);
    // The low group is padded with leading zeros to 19 characters: v = 10^20 gives high 10 and low
    // 0, so the text is "10" followed by nineteen zeros.
    std::memset(p, '0', 19 - n);
    std::memcpy(p + (19 - n), buf, n);
    return p + 19;
}

// Compares the magnitudes m1 / 10^s1 and m2 / 10^s2.
int compare_magnitudes(u128 m1, std::uint32_t s1, u128 m2, std::uint32_t s2) {
    if (s1 != s2) {
        // Bring the one with the smaller scale up; if that leaves 128 bits it is the larger one.
        const bool first_lower = s1 < s2;
        const u128 p = kPow10[first_lower ? s2 - s1 : s1 - s2];
        u128& low = first_lower ? m1 : m2;
        // If scaling would pass 128 bits, the scaled value exceeds every mantissa, since mantissas
        // stay below 2^96, so it is the larger without multiplying.
        if (low > ~u128{0} / p) return first_lower ? 1 : -1;
        low *= p;
    }
    return m1 < m2 ? -1 : (m1 > m2 ? 1 : 0);
}

}  // namespace

std::optional<Decimal> Decimal::from_parts(Mantissa mantissa, std::uint32_t scale, bool negative) {
    if (mantissa > kMaxMantissa || scale > kMaxScale) return std::nullopt;
    return DecimalBuilder::make(mantissa, scale, negative);
}

Decimal Decimal::from_i64(std::int64_t value) {
    const bool negative = value < 0;
    const std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    return DecimalBuilder::make(magnitude, 0, negative);
}

Decimal Decimal::from_u64(std::uint64_t value) { return DecimalBuilder::make(value, 0, false); }

Decimal Decimal::from_f64(double value) {
    if (!std::isfinite(value)) return nan();
    // Keeps the sign of -0.0 on the zero result.
    if (value == 0) return DecimalBuilder::make(0, 0, std::signbit(value));
    // An integer below 2^53 is its own shortest digits: any other decimal that reads back to it would need
    // more of them.
    if (const double magnitude = std::fabs(value); magnitude < 0x1p53 && magnitude == std::trunc(magnitude)) {
        return DecimalBuilder::make(static_cast<std::uint64_t>(magnitude), 0, std::signbit(value));
    }
    // The shortest digits that read back to this double.
    const FloatDigits shortest = shortest_digits(value);
    return decimal_from_digits(std::signbit(value), shortest.digits, shortest.exponent);
}

std::optional<Decimal> Decimal::pow10(std::uint32_t exponent) {
    if (exponent > kMaxScale) return std::nullopt;
    return DecimalBuilder::make(kPow10[exponent], 0, false);
}

std::optional<Decimal> Decimal::max_with_scale(std::uint32_t scale) {
    if (scale > kMaxScale) return std::nullopt;
    return DecimalBuilder::make(kMaxMantissa, scale, false);
}

bool Decimal::is_integer() const {
    if (nan_) return false;
    // 5.00 has mantissa 500 and scale 2; 500 % 100 == 0, so it counts as an integer.
    return scale_ == 0 || mantissa() % kPow10[scale_] == 0;
}

int Decimal::signum() const {
    if (nan_ || is_zero()) return 0;
    return negative_ ? -1 : 1;
}

Decimal Decimal::abs() const {
    Decimal d = *this;
    d.negative_ = false;
    return d;
}

Decimal Decimal::operator-() const {
    Decimal d = *this;
    if (!nan_) d.negative_ = !negative_;
    return d;
}

Decimal Decimal::normalized() const {
    if (nan_) return *this;
    u128 m = mantissa();
    std::uint32_t s = scale_;
    // 1.500 (m 1500, s 3) becomes m 15, s 1, which is 1.5.
    while (s > 0 && m % 10 == 0) {
        m /= 10;
        --s;
    }
    return DecimalBuilder::make(m, s, negative_);
}

Decimal Decimal::rescaled(std::uint32_t scale) const {
    if (nan_) return *this;
    u128 m = mantissa();
    if (m == 0) return DecimalBuilder::make(0, std::min(scale, kMaxScale), negative_);
    std::uint32_t s = scale_;
    if (scale < s) {
        // Cuts toward zero with no rounding: 1.239 to scale 1 gives 1239 / 100 = 12, which is 1.2.
        m /= kPow10[s - scale];
        s = scale;
    }
    // Stops short of the target rather than let the mantissa pass 96 bits, so the caller checks
    // scale() to see whether the target was reached.
    while (s < scale && s < kMaxScale && m <= kMaxMantissa / 10) {
        m *= 10;
        ++s;
    }
    return DecimalBuilder::make(m, s, negative_);
}

std::optional<Decimal> Decimal::checked_sub(const Decimal& rhs) const { return checked_add(-rhs); }

std::string Decimal::to_string() const {
    if (nan_) return "NaN";
    char digits[40];
    // A mantissa below 2^96 has at most 29 digits, well within the 40-byte buffer.
    const auto n = static_cast<std::size_t>(write_digits(mantissa(), digits) - digits);
    std::string out;
    out.reserve(n + scale_ + 3);
    if (negative_ && !is_zero()) out.push_back('-');
    if (scale_ == 0) {
        out.append(digits, n);
    } else if (n > scale_) {
        out.append(digits, n - scale_);
        out.push_back('.');
        out.append(digits + (n - scale_), scale_);
    } else {
        out.append("0.");
        out.append(scale_ - n, '0');
        // m 5 at scale 3: n = 1, so the text is "0." then two zeros then "5", giving "0.005".
        out.append(digits, n);
    }
    return out;
}

std::string Decimal::debug_string() const { return nan_ ? "NaN" : "Normal(" + to_string() + ")"; }

double Decimal::to_f64() const {
    if (nan_) return std::nan("");
    const u128 m = mantissa();
    double result;
    if (scale_ == 0) {
        result = static_cast<double>(m);
    } else {
        const u128 p = kPow10[scale_];
        const u128 i = m / p;
        const u128 rest = m - i * p;
        const auto dp = static_cast<double>(p);
        const double f = static_cast<double>(rest) / dp;
        // 1.25: i 1, rest 25, p 100, f 0.25, and round(1.25 * 100) / 100 gives 1.25.
        result = rest == 0 ? static_cast<double>(i) : std::round((static_cast<double>(i) + f) * dp) / dp;
    }
    return negative_ ? -result : result;
}

double Decimal::to_scaled_f64(std::uint8_t decimals) const {
    const auto divisor = pow10(decimals);
    // pow10 gives nothing above 28 decimals, which yields NaN here, as does a failed division.
    if (nan_ || !divisor) return std::nan("");
    const auto quotient = checked_div(*divisor);
    return quotient ? quotient->to_f64() : std::nan("");
}

// Equality goes through the ordering, so NaN equals nothing and 1.50 == 1.5.
bool operator==(const Decimal& a, const Decimal& b) { return (a <=> b) == std::partial_ordering::equivalent; }

std::partial_ordering operator<=>(const Decimal& a, const Decimal& b) {
    if (a.nan_ || b.nan_) return std::partial_ordering::unordered;
    const int sa = a.signum();
    const int sb = b.signum();
    if (sa != sb) return sa <=> sb;
    // Both values are zero, whatever their signs, so they are equivalent.
    if (sa == 0) return std::partial_ordering::equivalent;
    int c = compare_magnitudes(a.mantissa(), a.scale_, b.mantissa(), b.scale_);
    // Among negatives, the larger magnitude is the smaller value.
    if (sa < 0) c = -c;
    return c <=> 0;
}

// Overflow or division by zero makes the checked result empty, which becomes NaN here.
Decimal operator+(const Decimal& a, const Decimal& b) { return a.checked_add(b).value_or(Decimal::nan()); }
Decimal operator-(const Decimal& a, const Decimal& b) { return a.checked_sub(b).value_or(Decimal::nan()); }
Decimal operator*(const Decimal& a, const Decimal& b) { return a.checked_mul(b).value_or(Decimal::nan()); }
Decimal operator/(const Decimal& a, const Decimal& b) { return a.checked_div(b).value_or(Decimal::nan()); }

}  // namespace ombrelix::num
