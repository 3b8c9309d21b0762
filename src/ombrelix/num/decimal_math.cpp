#include "ombrelix/num/decimal_math.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>

#include "ombrelix/num/decimal_rounding.hpp"
#include "ombrelix/num/float_digits.hpp"

namespace ombrelix::num {

namespace {

constexpr Decimal kOne = DecimalBuilder::make(1, 0, false);
constexpr Decimal kQuarter = DecimalBuilder::make(25, 2, false);

// The exponents up to which the exact integer power is used; beyond, the long double path is both faster
// and, through y * ln(x), more accurate.
constexpr u128 kMaxExactExponent = u128{1} << 32;

// ln(x) for x > 0, accurate near 1 too: there x - 1 is formed exactly in decimal first.
long double ln_positive(const Decimal& x) {
    const auto delta = x.checked_sub(kOne);
    if (delta && delta->abs() < kQuarter) return std::log1p(to_long_double(*delta));
    return std::log(to_long_double(x));
}

// x^n by repeated squaring; nothing on overflow. A squaring that overflows always means the result does:
// it only happens while higher exponent bits remain, and then |x| > 1.
std::optional<Decimal> power_exact(Decimal x, std::uint64_t n) {
    Decimal result = kOne;
    while (true) {
        if (n & 1) {
            auto r = result.checked_mul(x);
            if (!r) return std::nullopt;
            result = *r;
        }
        n >>= 1;
        if (n == 0) return result;
        auto sq = x.checked_mul(x);
        if (!sq) return std::nullopt;
        x = *sq;
    }
}

// The integer part of a decimal known to be an integer.
u128 integer_value(const Decimal& x) { return x.mantissa() / kPow10[x.scale()]; }

std::optional<Decimal> power_integer(const Decimal& x, const Decimal& y) {
    const u128 n = integer_value(y);
    const auto magnitude = power_exact(x, static_cast<std::uint64_t>(n));
    if (!y.is_sign_negative() || n == 0) return magnitude;
    if (x.is_zero()) return std::nullopt;
    // |x|^n beyond 2^96 makes 1 / x^n smaller than half of 10^-28.
    if (!magnitude) return DecimalBuilder::make(0, 0, x.is_sign_negative() && (n & 1) != 0);
    return kOne.checked_div(*magnitude);
}

}  // namespace

long double to_long_double(const Decimal& x) {
    if (x.is_nan()) return std::numeric_limits<long double>::quiet_NaN();
    static const auto powers = [] {
        std::array<long double, 29> t{};
        t[0] = 1.0L;
        for (std::size_t i = 1; i < t.size(); ++i) t[i] = t[i - 1] * 10.0L;  // exact up to 10^27
        t[28] = 1e28L;
        return t;
    }();
    const long double magnitude = static_cast<long double>(x.mantissa()) / powers[x.scale()];
    return x.is_sign_negative() ? -magnitude : magnitude;
}

std::optional<Decimal> from_long_double(long double x) {
    if (!std::isfinite(x)) return std::nullopt;
    // The 18 significant digits std::to_chars writes at precision 17, without the text where they can be
    // computed directly (every magnitude a decimal can come near), through the text elsewhere.
    Decimal d;
    if (x == 0) {
        d = decimal_from_digits(std::signbit(x), 0, -17);
    } else if (const auto digits = eighteen_digits(x)) {
        d = decimal_from_digits(std::signbit(x), digits->digits, digits->exponent);
    } else {
        char buf[64];
        const auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, 17);
        d = decimal_from_scientific(std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)));
    }
    if (d.is_nan()) return std::nullopt;
    return d;
}

std::optional<Decimal> ln(const Decimal& x) {
    if (x.is_nan()) return x;
    if (x.signum() <= 0) return std::nullopt;
    return from_long_double(ln_positive(x));
}

std::optional<Decimal> log10(const Decimal& x) {
    if (x.is_nan()) return x;
    if (x.signum() <= 0) return std::nullopt;
    const auto delta = x.checked_sub(kOne);
    if (delta && delta->abs() < kQuarter)
        return from_long_double(std::log1p(to_long_double(*delta)) * std::numbers::log10e_v<long double>);
    return from_long_double(std::log10(to_long_double(x)));
}

std::optional<Decimal> log_base(const Decimal& x, const Decimal& base) {
    const auto numerator = ln(x);
    const auto denominator = ln(base);
    if (!numerator || !denominator) return std::nullopt;
    return numerator->checked_div(*denominator);
}

std::optional<Decimal> exp(const Decimal& x) {
    if (x.is_nan()) return x;
    return from_long_double(std::exp(to_long_double(x)));
}

std::optional<Decimal> sqrt(const Decimal& x) {
    if (x.is_nan()) return x;
    if (x.signum() < 0) return std::nullopt;
    return from_long_double(std::sqrt(to_long_double(x)));
}

std::optional<Decimal> pow(const Decimal& x, const Decimal& y) {
    if (x.is_nan()) return x;
    if (y.is_nan()) return y;
    const bool integer_exponent = y.is_integer();
    if (integer_exponent && integer_value(y) <= kMaxExactExponent) return power_integer(x, y);
    if (x.is_zero()) {
        if (y.signum() < 0) return std::nullopt;
        return Decimal{};
    }
    if (x.signum() < 0 && !integer_exponent) return std::nullopt;
    const long double magnitude = std::exp(to_long_double(y) * ln_positive(x.abs()));
    const bool negative = x.signum() < 0 && (integer_value(y) & 1) != 0;
    return from_long_double(negative ? -magnitude : magnitude);
}

Decimal erf(const Decimal& x) {
    if (x.is_nan()) return x;
    return *from_long_double(std::erf(to_long_double(x)));
}

Decimal normal_cdf(const Decimal& x) {
    if (x.is_nan()) return x;
    // Through erfc, so the lower tail keeps its relative precision instead of cancelling against 1.
    const long double z = -to_long_double(x) / std::numbers::sqrt2_v<long double>;
    return *from_long_double(0.5L * std::erfc(z));
}

}  // namespace ombrelix::num
