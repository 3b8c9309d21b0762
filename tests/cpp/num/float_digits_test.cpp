// The decimals of doubles and long doubles come from their digits computed directly; they must be the very
// decimals the text route gives (std::to_chars, then the scientific text read back), on every input.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "decimal_test_support.hpp"
#include "ombrelix/num/decimal_math.hpp"
#include "ombrelix/num/decimal_rounding.hpp"

namespace ombrelix::num {
namespace {

// The decimal of a double through its shortest scientific text.
Decimal f64_by_text(double value) {
    if (!std::isfinite(value)) return Decimal::nan();
    char buf[40];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    return decimal_from_scientific(std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)));
}

// The decimal of a long double through its scientific text at precision 17; none where from_long_double
// gives none.
std::optional<Decimal> long_double_by_text(long double value) {
    if (!std::isfinite(value)) return std::nullopt;
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 17);
    const Decimal d = decimal_from_scientific(std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)));
    if (d.is_nan()) return std::nullopt;
    return d;
}

// The same stored value: NaN, sign, mantissa and scale (== compares values only: 1.5 == 1.50).
bool identical(const Decimal& a, const Decimal& b) {
    if (a.is_nan() || b.is_nan()) return a.is_nan() == b.is_nan();
    return a.mantissa() == b.mantissa() && a.scale() == b.scale() && a.is_sign_negative() == b.is_sign_negative();
}

bool identical(const std::optional<Decimal>& a, const std::optional<Decimal>& b) {
    if (!a || !b) return !a && !b;
    return identical(*a, *b);
}

double from_bits(std::uint64_t bits) {
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Doubles that sit on the edges: zeros, subnormals, every power of two, integers below and beyond 2^53,
// powers of ten and their neighbours, the decimal's limits (2^96, half of 10^-28).
std::vector<double> edge_doubles() {
    std::vector<double> values{0.0,
                               -0.0,
                               std::numeric_limits<double>::denorm_min(),
                               std::numeric_limits<double>::min(),
                               std::nextafter(std::numeric_limits<double>::min(), 0.0),
                               std::numeric_limits<double>::max(),
                               std::numeric_limits<double>::epsilon(),
                               0.1,
                               0.2,
                               0.3,
                               1.0 / 3.0,
                               2.0 / 3.0,
                               9007199254740991.0,
                               9007199254740992.0,
                               9007199254740994.0,
                               79228162514264337593543950336.0,
                               5e-29,
                               1.5e-28,
                               2.5e-28,
                               4.9999999999999995e-29};
    for (int k = -1074; k <= 1023; ++k) values.push_back(std::ldexp(1.0, k));
    for (int n = 1; n <= 2000; ++n) values.push_back(n);
    std::mt19937_64 rng(5);
    for (int i = 0; i < 10'000; ++i) {
        values.push_back(static_cast<double>(rng() >> (11 + i % 50)));  // integers of 3 to 53 bits
        values.push_back(static_cast<double>(rng() >> 11) * 1000.0);    // integers beyond 2^53
    }
    for (int k = -323; k <= 308; ++k) {
        const double power = std::strtod(("1e" + std::to_string(k)).c_str(), nullptr);
        values.push_back(power);
        values.push_back(std::nextafter(power, 0.0));
        values.push_back(std::nextafter(power, std::numeric_limits<double>::infinity()));
    }
    for (double v : {79228162514264337593543950335.0, 1e28, 1e29}) {
        values.push_back(std::nextafter(v, 0.0));
        values.push_back(std::nextafter(v, 1e300));
    }
    const std::size_t count = values.size();
    for (std::size_t i = 0; i < count; ++i) values.push_back(-values[i]);
    return values;
}

TEST(FloatDigits, DoubleToDecimalIsTheTextRoutesOnEdges) {
    for (double value : edge_doubles()) {
        EXPECT_TRUE(identical(Decimal::from_f64(value), f64_by_text(value)))
            << value << ": " << Decimal::from_f64(value).debug_string() << " vs " << f64_by_text(value).debug_string();
    }
}

TEST(FloatDigits, DoubleToDecimalIsTheTextRoutesOnRandomDoubles) {
    std::mt19937_64 rng(53);
    std::uniform_real_distribution<double> exponent(-35.0, 35.0);
    std::uniform_real_distribution<double> price(0.0, 5000.0);
    std::size_t differing = 0;
    for (int i = 0; i < 1'000'000; ++i) {
        // Any bit pattern; magnitudes a decimal can hold (10^-35 .. 10^35); prices as a market gives them.
        for (double value : {from_bits(rng()), std::pow(10.0, exponent(rng)), price(rng)}) {
            if (!identical(Decimal::from_f64(value), f64_by_text(value)) && differing++ < 10) {
                ADD_FAILURE() << std::hexfloat << value;
            }
        }
    }
    EXPECT_EQ(differing, 0u);
}

// Long doubles on the edges of the direct digits: powers of ten and their neighbours over the whole range a
// decimal can come near, ties at the 18th digit (n + 1/2 for 18-digit n), and values that round up to the
// next power of ten.
std::vector<long double> edge_long_doubles() {
    std::vector<long double> values;
    for (int k = -40; k <= 35; ++k) {
        const long double power = std::pow(10.0L, k);
        for (long double v : {power, std::nextafter(power, 0.0L), std::nextafter(power, 1e40L)}) values.push_back(v);
        values.push_back(power * (1.0L - 1e-19L));
        values.push_back(power * (1.0L - 4e-19L));
        values.push_back(power * (1.0L + 5e-18L));
    }
    std::mt19937_64 rng(7);
    for (int i = 0; i < 10'000; ++i) {
        const auto n = static_cast<long double>(100'000'000'000'000'000ULL + rng() % 900'000'000'000'000'000ULL);
        for (int shift : {0, 1, 2, 3, 10, 40}) values.push_back(std::ldexp(n + 0.5L, -shift));
        values.push_back(n + 0.5L);
        values.push_back(n * 10.0L + 5.0L);
        values.push_back((n * 10.0L + 5.0L) * 1e3L);
    }
    const std::size_t count = values.size();
    for (std::size_t i = 0; i < count; ++i) values.push_back(-values[i]);
    values.push_back(0.0L);
    values.push_back(-0.0L);
    values.push_back(std::numeric_limits<long double>::denorm_min());
    values.push_back(std::numeric_limits<long double>::max());
    return values;
}

TEST(FloatDigits, LongDoubleToDecimalIsTheTextRoutesOnEdges) {
    for (long double value : edge_long_doubles()) {
        EXPECT_TRUE(identical(from_long_double(value), long_double_by_text(value)))
            << static_cast<double>(value) << " (" << std::hexfloat << value << ")";
    }
}

TEST(FloatDigits, LongDoubleToDecimalIsTheTextRoutesOnRandomValues) {
    std::mt19937_64 rng(11);
    std::uniform_int_distribution<int> binary_exponent(-120, 110);
    std::size_t differing = 0;
    for (int i = 0; i < 1'000'000; ++i) {
        const long double value = std::ldexp(static_cast<long double>(rng() | (1ULL << 63)), binary_exponent(rng) - 64);
        if (!identical(from_long_double(value), long_double_by_text(value)) && differing++ < 10) {
            ADD_FAILURE() << std::hexfloat << value;
        }
    }
    EXPECT_EQ(differing, 0u);
}

// The square roots the arbitrager takes: of market and pool prices (decimals of doubles) and of raw prices
// (those times 10^(decimals1 - decimals0)).
TEST(FloatDigits, SquareRootsOfPricesAreThoseOfTheTextRoute) {
    std::mt19937_64 rng(3);
    std::uniform_real_distribution<double> exponent(-9.0, 9.0);
    std::size_t differing = 0;
    for (int i = 0; i < 100'000; ++i) {
        const Decimal price = Decimal::from_f64(std::pow(10.0, exponent(rng)));
        for (int shift : {0, -12, 12, -6}) {
            const Decimal power = *Decimal::pow10(static_cast<std::uint32_t>(std::abs(shift)));
            const Decimal x = shift < 0 ? price / power : price * power;
            const auto by_text = long_double_by_text(std::sqrt(to_long_double(x)));
            if (!identical(sqrt(x), by_text) && differing++ < 10) ADD_FAILURE() << x.debug_string();
        }
    }
    EXPECT_EQ(differing, 0u);
}

}  // namespace
}  // namespace ombrelix::num
