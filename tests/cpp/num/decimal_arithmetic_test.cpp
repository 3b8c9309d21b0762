/*
 * Drives Decimal's checked arithmetic, comparison and rescaling through tables of display texts,
 * with kMax the largest mantissa, 2^96 - 1. apply parses both operands and picks the checked
 * operation by its op character. The tables pin the scale each operation picks, rounding half to
 * even when digits must go, failure when the integer part needs more than 96 bits, NaN
 * propagation, the sign of zero results and NaN being unordered.
 */
#include <optional>
#include <string_view>

#include <gtest/gtest.h>

#include "num/decimal_test_support.hpp"
#include "ombrelix/num/decimal.hpp"

namespace ombrelix::num {
namespace {

constexpr std::string_view kMax = "79228162514264337593543950335";

struct OpCase {
    std::string_view a;
    char op;
    std::string_view b;
    std::string_view result;  // display text; empty when the operation fails
};

// Any op other than +, - and * divides, so the tables need only those four characters.
std::optional<Decimal> apply(const OpCase& c) {
    const Decimal a = dec(c.a);
    const Decimal b = dec(c.b);
    switch (c.op) {
        case '+': return a.checked_add(b);
        case '-': return a.checked_sub(b);
        case '*': return a.checked_mul(b);
        default: return a.checked_div(b);
    }
}

TEST(DecimalArithmetic, ScalesAndRoundingFollowTheOperation) {
    // Worked products: 1e-15 times 1e-14 is 1e-29, one place past the 28 allowed, so it rounds to
    // zero at scale 28, while 2e-16 times 8e-13 is 1.6e-28 and rounds up to 2e-28. For 1.0 / 0.50
    // the scale difference is -1 and the quotient 2 has no places. 10 / 3 keeps 28 places because
    // 33333333333333333333333333333 still fits 96 bits.
    const OpCase cases[] = {
        // Sums align to the larger scale.
        {"0.1", '+', "0.2", "0.3"},
        {"1.1", '-', "1.10", "0.00"},
        {"1", '+', "0.001", "1.001"},
        {"-1", '+', "1", "0"},
        {"-2.5", '-', "1.25", "-3.75"},
        // Products carry the sum of the scales.
        {"1.5", '*', "1000000000000000000", "1500000000000000000.0"},
        {"-1.5", '*', "2.00", "-3.000"},
        {"0.0000000000001", '*', "0.0000000000001", "0.00000000000000000000000001"},
        {"0.000000000000001", '*', "0.00000000000001", "0.0000000000000000000000000000"},
        {"0.00000000000000015", '*', "0.0000000000001", "0.0000000000000000000000000000"},
        {"0.0000000000000002", '*', "0.0000000000008", "0.0000000000000000000000000002"},
        // Quotients: s1 - s2 when exact there, else the smallest exact scale, else 28 places or 96 bits.
        {"1", '/', "4", "0.25"},
        {"4.00", '/', "2", "2.00"},
        {"1.0", '/', "0.50", "2"},
        {"0.00", '/', "2", "0.00"},
        {"-7", '/', "2", "-3.5"},
        {"7", '/', "-0.5", "-14"},
        {"1", '/', "3", "0.3333333333333333333333333333"},
        {"2", '/', "3", "0.6666666666666666666666666667"},
        {"10", '/', "3", "3.3333333333333333333333333333"},
        {"1", '/', "18446744073709551617", "0.0000000000000000000542101086"},
        {"5", '/', "0.0000000000000000000000000001", "50000000000000000000000000000"},
        {"1", '/', kMax, "0.0000000000000000000000000000"},
        {"1", '/', "0", ""},
        {"0", '/', "0", ""},
        {kMax, '/', "0.1", ""},
        {"8", '/', "0.0000000000000000000000000001", ""},
    };
    for (const auto& c : cases) {
        const auto r = apply(c);
        const std::string where = std::string(c.a) + ' ' + c.op + ' ' + std::string(c.b);
        if (c.result.empty()) {
            // The streamed r->to_string() runs only when EXPECT_FALSE fails, which is exactly when
            // r holds a value.
            EXPECT_FALSE(r.has_value()) << where << " gave " << r->to_string();
        } else {
            ASSERT_TRUE(r.has_value()) << where;
            EXPECT_EQ(r->to_string(), c.result) << where;
        }
    }
}

TEST(DecimalArithmetic, MantissaLimitsRoundOrFail) {
    // kMax is odd, so kMax + 0.5 lies halfway and rounds to the even 2^96, which overflows, while
    // kMax - 0.5 rounds down to the even ...334. kMax * 0.5 is ...167.5 and rounds up to ...168.
    // For 3.333... * 3 the mantissa 99999999999999999999999999999 exceeds kMax, so the result
    // drops to 27 places and rounds up to 10 followed by 27 zeros.
    const OpCase cases[] = {
        {kMax, '+', "1", ""},
        {kMax, '+', "0.4", kMax},
        {kMax, '+', "0.5", ""},  // rounds half to even up past 2^96 - 1
        {kMax, '-', "0.5", "79228162514264337593543950334"},
        {"-79228162514264337593543950335", '-', "1", ""},
        {kMax, '+', "0.0000000000000000000000000001", kMax},
        {"7922816251426433759354395033.5", '+', "0.04", "7922816251426433759354395033.5"},
        // At scale 1 the rounded sum would be 2^96: the largest scale that fits is 0.
        {"7922816251426433759354395033.5", '+', "0.05", "7922816251426433759354395034"},
        {kMax, '*', "2", ""},
        {kMax, '*', "0.5", "39614081257132168796771975168"},
        {"18446744073709551616", '*', "18446744073709551616", ""},
        {"4294967296", '*', "18446744073709551616", ""},
        {"4294967295.9", '*', "18446744073709551616", "79228162512419663186172995174"},
        {"0.1", '*', kMax, "7922816251426433759354395033.5"},
        {"3.3333333333333333333333333333", '*', "3", "10.000000000000000000000000000"},
        {"7922816251426433759354395033.5", '/', "1", "7922816251426433759354395033.5"},
    };
    for (const auto& c : cases) {
        const auto r = apply(c);
        const std::string where = std::string(c.a) + ' ' + c.op + ' ' + std::string(c.b);
        if (c.result.empty()) {
            EXPECT_FALSE(r.has_value()) << where << " gave " << r->to_string();
        } else {
            ASSERT_TRUE(r.has_value()) << where;
            EXPECT_EQ(r->to_string(), c.result) << where;
        }
    }
}

// A NaN operand makes the checked operations return a value holding NaN rather than none, even
// when dividing by zero. The operators also map a failed check to NaN, so 2 * 3 + 1 chains without
// checks.
TEST(DecimalArithmetic, NanOperandsGiveNanAndOperatorsTurnFailureIntoNan) {
    EXPECT_TRUE(dec("1").checked_add(Decimal::nan())->is_nan());
    EXPECT_TRUE(Decimal::nan().checked_div(dec("0"))->is_nan());
    EXPECT_TRUE((dec("1") / dec("0")).is_nan());
    EXPECT_TRUE((dec(kMax) * dec("10")).is_nan());
    EXPECT_EQ((dec("2") * dec("3") + dec("1")).to_string(), "7");
}

// An exact zero sum is positive unless both operands are negative zero, and a product takes the
// sign of its factors, so -1 * 0 is negative zero.
TEST(DecimalArithmetic, ZeroSignsFollowIeee) {
    EXPECT_FALSE((dec("1") - dec("1")).is_sign_negative());
    EXPECT_FALSE((dec("-1") + dec("1")).is_sign_negative());
    EXPECT_TRUE((dec("-0") + dec("-0")).is_sign_negative());
    EXPECT_TRUE((dec("-1") * dec("0")).is_sign_negative());
}

// Equality compares values, not scales or zero signs; against NaN every comparison is false except
// !=.
TEST(DecimalCompare, ByValueAcrossScalesAndNanUnordered) {
    EXPECT_EQ(dec("1.5"), dec("1.50"));
    EXPECT_EQ(dec("-0"), dec("0.000"));
    EXPECT_LT(dec("0.1"), dec("0.11"));
    EXPECT_LT(dec("-1"), dec("-0.5"));
    EXPECT_LT(dec("-0.5"), dec("-0"));
    EXPECT_GT(dec(kMax), dec("0.0000000000000000000000000001"));
    EXPECT_LT(dec("7922816251426433759354395033.5"), dec(kMax));
    EXPECT_GT(dec("7922816251426433759354395033.5"), dec("7922816251426433759354395033"));

    const Decimal nan = Decimal::nan();
    EXPECT_FALSE(nan == nan);
    EXPECT_TRUE(nan != nan);
    EXPECT_FALSE(nan < dec("1"));
    EXPECT_FALSE(nan >= dec("1"));
    EXPECT_FALSE(dec("1") <= nan);
    EXPECT_TRUE(dec("1") != nan);
}

// rescaled cuts extra places without rounding, as -1.239 becoming -1.23 shows. It pads only while
// the mantissa fits 96 bits and the scale 28: kMax gains no place, a 28-digit integer gains one,
// and 1 padded to 40 stops at 28.
TEST(DecimalArithmetic, RescaleCutsOrPadsAsFarAsTheMantissaAllows) {
    struct Case {
        std::string_view value;
        std::uint32_t scale;
        std::string_view result;
    } cases[] = {
        {"1.5", 6, "1.500000"},
        {"1.23456789", 2, "1.23"},
        {"-1.239", 2, "-1.23"},
        {"0.0000001", 6, "0.000000"},
        {"0", 30, "0.0000000000000000000000000000"},
        {kMax, 1, kMax},
        {"7922816251426433759354395033", 5, "7922816251426433759354395033.0"},
        {"1", 40, "1.0000000000000000000000000000"},
    };
    for (const auto& c : cases) EXPECT_EQ(dec(c.value).rescaled(c.scale).to_string(), c.result) << c.value;
    // Cutting a value down to zero keeps its negative sign.
    EXPECT_TRUE(dec("-0.0000001").rescaled(6).is_sign_negative());
    EXPECT_EQ(dec("1.500").normalized().to_string(), "1.5");
    // normalized drops trailing fraction zeros but leaves the zeros of the integer part.
    EXPECT_EQ(dec("200").normalized().to_string(), "200");
}

}  // namespace
}  // namespace ombrelix::num
