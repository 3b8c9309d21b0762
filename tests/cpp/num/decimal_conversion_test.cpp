/*
 * Covers Decimal's display text and its conversions to and from integers, doubles and u128, plus
 * range checks. from_parts takes a mantissa, a scale and a negative flag, and refuses a mantissa
 * above kMaxMantissa or a scale above 28. Doubles are read from their shortest digits rounded to
 * 28 places, and non-finite or too-large doubles become NaN. to_u128 and validate_range report
 * failures as errors whose text is pinned here.
 */
#include <cmath>
#include <limits>
#include <string_view>

#include <gtest/gtest.h>

#include "num/decimal_test_support.hpp"
#include "ombrelix/num/decimal.hpp"
#include "ombrelix/num/decimal_range.hpp"
#include "ombrelix/num/u128_conversion.hpp"

namespace ombrelix::num {
namespace {

TEST(DecimalDisplay, KeepsTheScale) {
    // The scale sets the places shown: 150 at scale 2 prints 1.50, and 25 at scale 4 with the flag
    // set prints -0.0025.
    EXPECT_EQ(Decimal::from_parts(150, 2, false)->to_string(), "1.50");
    EXPECT_EQ(Decimal::from_parts(25, 4, true)->to_string(), "-0.0025");
    EXPECT_EQ(Decimal::from_parts(Decimal::kMaxMantissa, 0, false)->to_string(), "79228162514264337593543950335");
    EXPECT_EQ(Decimal::from_parts(10'000'000'000'000'000'000ull, 19, false)->to_string(), "1.0000000000000000000");
    EXPECT_EQ(Decimal().to_string(), "0");
    EXPECT_EQ(Decimal::nan().to_string(), "NaN");
    EXPECT_EQ(dec("1.50").debug_string(), "Normal(1.50)");
    EXPECT_EQ(Decimal::nan().debug_string(), "NaN");
    // Equality ignores the scale even though the display keeps it.
    EXPECT_EQ(dec("1.50"), dec("1.5"));
    EXPECT_FALSE(Decimal::from_parts(Decimal::kMaxMantissa + 1, 0, false).has_value());
    EXPECT_FALSE(Decimal::from_parts(1, 29, false).has_value());
}

TEST(DecimalConversion, FromIntegers) {
    EXPECT_EQ(Decimal::from_i64(std::numeric_limits<std::int64_t>::min()).to_string(), "-9223372036854775808");
    EXPECT_EQ(Decimal::from_u64(std::numeric_limits<std::uint64_t>::max()).to_string(), "18446744073709551615");
}

TEST(DecimalConversion, ToF64) {
    EXPECT_TRUE(std::isnan(Decimal::nan().to_f64()));
    EXPECT_EQ(dec("0.1").to_f64(), 0.1);
    EXPECT_EQ(dec("-2.50").to_f64(), -2.5);
    EXPECT_EQ(dec("12").to_f64(), 12.0);
    EXPECT_EQ(dec("123456.789").to_f64(), 123456.789);
    EXPECT_DOUBLE_EQ(dec("0.0000000000000000000000000001").to_f64(), 1e-28);
    EXPECT_DOUBLE_EQ(dec("79228162514.264337593543950335").to_f64(), 79228162514.264337593543950335);
    EXPECT_EQ(dec("-0").to_f64(), 0.0);
}

// to_scaled_f64(k) divides by 10^k, so 1500000 at 6 gives 1.5; a k beyond 28 yields NaN rather
// than a result.
TEST(DecimalConversion, ToScaledF64) {
    EXPECT_EQ(dec("1500000").to_scaled_f64(6), 1.5);
    EXPECT_EQ(dec("1500000000000000000").to_scaled_f64(18), 1.5);
    EXPECT_DOUBLE_EQ(dec("1").to_scaled_f64(28), 1e-28);
    EXPECT_TRUE(std::isnan(dec("1500000").to_scaled_f64(29)));
    EXPECT_TRUE(std::isnan(Decimal::nan().to_scaled_f64(0)));
}

// Rounding acts on the shortest digits of the double: 5e-29 is a 5 in the 29th place, exactly half
// of 1e-28, so it goes to the even 0, while 1.5e-28 goes up to 2e-28. 1.2345678901234567e-20 keeps
// 28 places, and the digit after the cut is 0, so it rounds down.
TEST(DecimalConversion, FromF64KeepsTheShortestDigits) {
    struct Case {
        double value;
        std::string_view shown;
    } cases[] = {
        {0.1, "0.1"},
        {-2.5, "-2.5"},
        {3.0, "3"},
        {1e-30, "0"},
        {1.5e-7, "0.00000015"},
        {123456789.125, "123456789.125"},
        {1e20, "100000000000000000000"},
        {7.9e28, "79000000000000000000000000000"},
        {1.2345678901234567e-20, "0.0000000000000000000123456789"},
        {5e-29, "0"},                                 // exactly half of the last place: even
        {1.5e-28, "0.0000000000000000000000000002"},  // half: up to even
        {0.30000000000000004, "0.30000000000000004"},
    };
    for (const auto& c : cases) EXPECT_EQ(Decimal::from_f64(c.value).to_string(), c.shown) << c.value;
    EXPECT_TRUE(Decimal::from_f64(std::nan("")).is_nan());
    EXPECT_TRUE(Decimal::from_f64(std::numeric_limits<double>::infinity()).is_nan());
    EXPECT_TRUE(Decimal::from_f64(-std::numeric_limits<double>::infinity()).is_nan());
    // 1e29 exceeds kMax, about 7.92e28, and 2^96 is one above kMax, so both become NaN rather than
    // a rounded value.
    EXPECT_TRUE(Decimal::from_f64(1e29).is_nan());
    EXPECT_TRUE(Decimal::from_f64(79228162514264337593543950336.0).is_nan());  // 2^96
    const Decimal negative_zero = Decimal::from_f64(-0.0);
    EXPECT_TRUE(negative_zero.is_zero());
    EXPECT_EQ(negative_zero.to_string(), "0");
}

// max_with_scale(s) is kMax with s places; pow10(28) still fits 96 bits while 10^29 does not.
TEST(DecimalConversion, PowersOfTenAndLargestPerScale) {
    EXPECT_EQ(Decimal::max_with_scale(18)->to_string(), "79228162514.264337593543950335");
    EXPECT_EQ(Decimal::max_with_scale(0)->to_string(), "79228162514264337593543950335");
    EXPECT_FALSE(Decimal::max_with_scale(29).has_value());
    EXPECT_EQ(Decimal::pow10(0)->to_string(), "1");
    EXPECT_EQ(Decimal::pow10(28)->to_string(), "10000000000000000000000000000");
    EXPECT_FALSE(Decimal::pow10(29).has_value());
}

// The checks run NaN, then sign, then fraction: -0.5 is both negative and fractional and reports
// Negative, while -0 passes the sign check and converts to 0. Overflow is checked only through its
// message.
TEST(DecimalConversion, ToU128ChecksNanSignFractionInThatOrder) {
    using Kind = U128ConversionErrorKind;
    struct Case {
        Decimal value;
        Kind kind;
        std::string_view text;
    } failures[] = {
        {Decimal::nan(), Kind::NaN, "Cannot convert NaN value to u128"},
        {dec("-1"), Kind::Negative, "Cannot convert negative value to u128"},
        {dec("-0.5"), Kind::Negative, "Cannot convert negative value to u128"},
        {dec("1.5"), Kind::NonInteger, "Cannot convert non-integer value to u128"},
    };
    for (const auto& c : failures) {
        const auto r = to_u128(c.value);
        ASSERT_FALSE(r.ok()) << c.value.debug_string();
        EXPECT_EQ(r.error().kind, c.kind);
        EXPECT_EQ(r.error().text(), c.text);
    }
    EXPECT_EQ(U128ConversionError{Kind::Overflow}.text(), "Value too large for u128");
    EXPECT_EQ(*to_u128(dec("1500000.0")), 1500000u);
    EXPECT_EQ(*to_u128(dec("-0")), 0u);
    EXPECT_EQ(*to_u128(dec("79228162514264337593543950335")), Decimal::kMaxMantissa);
}

// Bounds are printed as shortest positional doubles, so 10.0 reads 10 and 1e21 spells out all 22
// digits. NaN fails even with no bounds, while the most negative Decimal passes an empty range.
TEST(DecimalRangeCheck, BoundsAsShortestPositionalDoubles) {
    EXPECT_TRUE(validate_range(dec("5"), {0.0, 10.0}).ok());
    EXPECT_EQ(validate_range(dec("-1"), {0.0, std::nullopt}).error().text(), "lower than 0");
    EXPECT_EQ(validate_range(dec("11"), {std::nullopt, 10.0}).error().text(), "greater than 10");
    EXPECT_EQ(validate_range(dec("1"), {1.5, std::nullopt}).error().text(), "lower than 1.5");
    EXPECT_EQ(validate_range(dec("1e28"), {std::nullopt, 1e21}).error().text(), "greater than 1000000000000000000000");
    EXPECT_EQ(validate_range(Decimal::nan(), {0.0, 1.0}).error().text(), "must be a number, is NaN");
    EXPECT_EQ(validate_range(Decimal::nan(), {}).error().text(), "must be a number, is NaN");
    EXPECT_TRUE(validate_range(dec("-79228162514264337593543950335"), {}).ok());
}

}  // namespace
}  // namespace ombrelix::num
