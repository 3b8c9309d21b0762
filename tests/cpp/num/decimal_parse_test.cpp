/*
 * Checks how Decimal::from_str and parse_number read text. The tests cover accepted texts and
 * their display, refusals and their error kinds, half-to-even rounding of excess fraction digits,
 * and negative zero. Display keeps the scale the text gives, trailing zeros included. Underscores
 * are dropped wherever they stand. A scientific exponent shifts the scale. The limits are 28
 * fraction places and a mantissa of at most 2^96 − 1 = 79228162514264337593543950335.
 */
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "num/decimal_test_support.hpp"
#include "ombrelix/num/decimal.hpp"

namespace ombrelix::num {
namespace {

struct ParseCase {
    std::string_view text;
    std::string_view shown;  // the display text of the result; empty when the text is refused
};

TEST(DecimalParse, ReadsPlainScientificAndNanTexts) {
    // Scale is the count of written fraction digits minus the exponent, floored at zero. For
    // "1.50e1" that is 2 − 1 = 1, giving "15.0". For "10e-28" it is 28, so the trailing zero
    // stays. "7.9e28" would have scale 1 − 28 = −27, so the mantissa is widened to 79·10^27 at
    // scale 0.
    const ParseCase cases[] = {
        {"12", "12"},
        {"-0.50", "-0.50"},
        {"1_000.000_1", "1000.0001"},
        {"2.5E-3", "0.0025"},
        {"1e3", "1000"},
        {"nAn", "NaN"},
        {"NaN", "NaN"},
        {"NAN", "NaN"},
        {"1_000", "1000"},
        {"_1_", "1"},
        {"1__0.5", "10.5"},
        {"1e28", "10000000000000000000000000000"},
        {"1e-28", "0.0000000000000000000000000001"},
        {"10e-28", "0.0000000000000000000000000010"},
        {"79228162514264337593543950335", "79228162514264337593543950335"},
        {"1.5e3", "1500"},
        {"1.50e1", "15.0"},
        {"1.5e+2", "150"},
        {"7.9e-1", "0.79"},
        {".5", "0.5"},
        {"-.5", "-0.5"},
        {"1.", "1"},
        {"+7", "7"},
        {"-0", "0"},
        {"-0.00", "0.00"},
        {"000123.4500", "123.4500"},
        // A representable value whose plain part has more digits than the exponent leaves room for.
        {"7.9e28", "79000000000000000000000000000"},
    };
    for (const auto& c : cases) {
        auto r = Decimal::from_str(c.text);
        ASSERT_TRUE(r.ok()) << c.text;
        EXPECT_EQ(r->to_string(), c.shown) << c.text;
    }
}

// Refusals include: whitespace on either side; exponents that push the scale beyond 28 ("1e-29",
// or "1.5e-28" needing 29 places); values above 2^96 − 1 ("1e29", and even "0e29"); and exponents
// at ±2^32. "79228162514264337593543950335.5" is refused because a tie on the odd 2^96 − 1 rounds
// up to 2^96.
TEST(DecimalParse, RefusesWhatIsNoDecimal) {
    const std::string_view refused[] = {
        "",
        " 1",
        "1 ",
        "NaN ",
        "1e",
        "e5",
        ".",
        "-",
        "1.2.3",
        "abc",
        "1e29",
        "0e29",
        "1e-29",
        "1.5e-28",
        "1e4294967295",
        "1e-4294967296",
        "1e+",
        "0x10",
        "79228162514264337593543950336",
        "79228162514264337593543950335.5",
        "1e1.5",
        "--1",
    };
    for (auto text : refused) EXPECT_FALSE(Decimal::from_str(text).ok()) << '"' << text << '"';
}

// Too many fraction places caused by an exponent are refused with ScaleTooLarge. Written-out
// excess digits are rounded instead, as the next test shows.
TEST(DecimalParse, ErrorKindsNameTheFault) {
    EXPECT_EQ(Decimal::from_str("").error().kind, DecimalErrorKind::Empty);
    EXPECT_EQ(Decimal::from_str("1x").error().kind, DecimalErrorKind::InvalidText);
    EXPECT_EQ(Decimal::from_str("79228162514264337593543950336").error().kind, DecimalErrorKind::Overflow);
    EXPECT_EQ(Decimal::from_str("1e-29").error().kind, DecimalErrorKind::ScaleTooLarge);
    EXPECT_EQ(Decimal::from_str("1e").error().kind, DecimalErrorKind::InvalidExponent);
    EXPECT_FALSE(DecimalError{DecimalErrorKind::Overflow}.text().empty());
}

// Ties go to the even digit: 1.5e-28 becomes 2e-28 and 2.5e-28 also becomes 2e-28. Any digit past
// the tie rounds up, so 2.51e-28 becomes 3e-28.
TEST(DecimalParse, ExcessFractionDigitsRoundHalfToEven) {
    const ParseCase cases[] = {
        {"0.00000000000000000000000000015", "0.0000000000000000000000000002"},
        {"0.00000000000000000000000000025", "0.0000000000000000000000000002"},
        {"0.000000000000000000000000000251", "0.0000000000000000000000000003"},
        {"0.12345678901234567890123456784999", "0.1234567890123456789012345678"},
        {"-0.00000000000000000000000000016", "-0.0000000000000000000000000002"},
        // The mantissa fills up before 28 places: the cut falls where 96 bits end.
        {"1234567890123456789012345678.96", "1234567890123456789012345679.0"},
        // Rounding carries out of 96 bits: one digit fewer.
        {"7922816251426433759354395033.55", "7922816251426433759354395034"},
        {"1e-0", "1"},
    };
    for (const auto& c : cases) {
        auto r = Decimal::from_str(c.text);
        ASSERT_TRUE(r.ok()) << c.text;
        EXPECT_EQ(r->to_string(), c.shown) << c.text;
    }
}

// Negative zero keeps its sign bit and equals 0. Its text drops the minus sign but keeps the
// scale: "0.0".
TEST(DecimalParse, NegativeZeroKeepsItsSignBitButNotInText) {
    const Decimal z = dec("-0.0");
    EXPECT_TRUE(z.is_sign_negative());
    EXPECT_TRUE(z.is_zero());
    EXPECT_EQ(z, dec("0"));
    EXPECT_EQ(z.to_string(), "0.0");
}

// parse_number refuses NaN texts but accepts exponent and underscore forms just as from_str does.
TEST(DecimalParse, ParseNumberKnowsNoNan) {
    EXPECT_FALSE(Decimal::parse_number("nan").ok());
    EXPECT_EQ(Decimal::parse_number("2.5E-3")->to_string(), "0.0025");
    EXPECT_EQ(Decimal::parse_number("1_0")->to_string(), "10");
}

}  // namespace
}  // namespace ombrelix::num
