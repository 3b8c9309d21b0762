/*
 * Checks the math functions over Decimal against long double references, exact display texts and
 * refusals: logarithms, exp, sqrt, pow, erf and normal_cdf. ln, log_base, log10, exp, sqrt and pow
 * give a result that tests false when there is no decimal result, such as a zero divisor, a
 * negative or zero argument, or a value beyond the 96-bit mantissa; those cases are checked with
 * EXPECT_FALSE before any dereference. erf and normal_cdf return a Decimal directly. Precision is
 * measured by relative_error after converting the result to long double.
 */
#include <cmath>
#include <string_view>

#include <gtest/gtest.h>

#include "num/decimal_test_support.hpp"
#include "ombrelix/num/decimal.hpp"
#include "ombrelix/num/decimal_math.hpp"

namespace ombrelix::num {
namespace {

// Computes |got − want| / |want| in long double, then narrows it to double; want must be nonzero
// or the division is by zero. Example: got 3.00000000000000001 against want 3 gives about 3.3e-18.
double relative_error(const Decimal& got, long double want) {
    return static_cast<double>(std::fabs((to_long_double(got) - want) / want));
}

TEST(DecimalMath, LogarithmsAndTheirFailures) {
    const auto log8_2 = log_base(dec("8"), dec("2"));
    ASSERT_TRUE(log8_2);
    EXPECT_LT(relative_error(*log8_2, 3.0L), 1e-15);
    EXPECT_FALSE(log_base(dec("8"), dec("1")));  // ln(1) = 0 divides by zero
    EXPECT_FALSE(ln(dec("0")));
    EXPECT_FALSE(ln(dec("-1")));
    EXPECT_FALSE(log10(dec("0")));
    EXPECT_EQ(ln(dec("1"))->to_string(), "0");
    // Powers of ten come out exact, with no scale digits left over: 1000 gives 3 and 0.001 gives
    // -3.
    EXPECT_EQ(log10(dec("1000"))->to_string(), "3");
    EXPECT_EQ(log10(dec("0.001"))->to_string(), "-3");
    // A bound of 1e-17 is below the double epsilon of about 2.2e-16, so a result computed only in
    // double precision would fail here.
    EXPECT_LT(relative_error(*ln(dec("2")), std::log(2.0L)), 1e-17);
    // Near 1 the logarithm keeps its relative precision.
    EXPECT_LT(relative_error(*ln(dec("1.0000000001")), std::log1p(1e-10L)), 1e-15);
}

TEST(DecimalMath, ExpAndSqrt) {
    EXPECT_EQ(exp(dec("0"))->to_string(), "1");
    EXPECT_LT(relative_error(*exp(dec("1")), std::exp(1.0L)), 1e-17);
    // e^67 is about 1.25e29, which exceeds 2^96 − 1 (about 7.92e28); e^66, at about 4.6e28, would
    // still fit.
    EXPECT_FALSE(exp(dec("67")));  // beyond 2^96 - 1
    // e^-100 is about 3.7e-44, far below the smallest step of 1e-28, so it rounds to zero instead
    // of failing.
    EXPECT_EQ(exp(dec("-100"))->to_string(), "0");
    EXPECT_FALSE(sqrt(dec("-1")));
    EXPECT_EQ(sqrt(dec("2.25"))->to_string(), "1.5");
    EXPECT_EQ(sqrt(dec("0"))->to_string(), "0");
    // The root shows 18 significant digits, as many as a long double's scientific text at
    // precision 17.
    EXPECT_EQ(sqrt(dec("2"))->to_string(), "1.41421356237309505");
}

TEST(DecimalMath, PowerWithIntegerAndDecimalExponents) {
    struct Case {
        std::string_view x, y, result;  // empty result: no decimal result
    } cases[] = {
        {"2", "10", "1024"},
        {"2", "-2", "0.25"},
        {"-2", "3", "-8"},
        {"1.1", "2", "1.21"},
        {"10", "28", "10000000000000000000000000000"},
        {"0", "0", "1"},
        {"4", "0.5", "2"},
        {"2", "96", ""},
        {"2", "-100", "0"},
        {"0", "-1", ""},
        {"-8", "0.5", ""},
        {"0", "2.5", "0"},
        {"1", "1000000000000", "1"},
        {"-1", "1000000000001", "-1"},
    };
    // The empty-result rows are 2^96 (one past 2^96 − 1), 0^-1 (division by zero) and (-8)^0.5 (a
    // fractional power of a negative base). 0^0 gives 1, and 2^-100 (about 7.9e-31) rounds to 0.
    for (const auto& c : cases) {
        const auto r = pow(dec(c.x), dec(c.y));
        if (c.result.empty()) {
            EXPECT_FALSE(r) << c.x << " ^ " << c.y;
        } else {
            // ASSERT rather than EXPECT, so r is never dereferenced when it holds no result.
            ASSERT_TRUE(r) << c.x << " ^ " << c.y;
            EXPECT_EQ(r->to_string(), c.result) << c.x << " ^ " << c.y;
        }
    }
}

TEST(DecimalMath, TickPowersMatchTheDoubleResult) {
    const Decimal base = Decimal::from_f64(1.0001);
    for (int tick : {-887272, -200000, -1, 0, 1, 100, 50000, 600000}) {
        const auto r = pow(base, Decimal::from_i64(tick));
        ASSERT_TRUE(r) << tick;
        // The reference uses the exact 1.0001 through log1p, not the double nearest to it.
        const long double want = std::exp(tick * std::log1p(1e-4L));
        // Tiny results keep few significant digits at 28 places. At tick -887272 the value is
        // about e^-88.72, or 2.9e-39, which shows as 0, so its relative error means nothing.
        if (want > 1e-10L) {
            EXPECT_LT(relative_error(*r, want), 1e-15) << tick;
        }
        // The double power carries the error of the double base, about tick * 1e-16.
        EXPECT_NEAR(r->to_f64(), std::pow(1.0001, tick), std::pow(1.0001, tick) * 1e-10 + 1e-28) << tick;
    }
    // The product also lies far above 2^96 − 1, so there is no decimal result.
    EXPECT_FALSE(pow(base, Decimal::from_i64(887272)));  // about 3.4e38
    // Beyond the exact path the long double one takes over.
    const auto far = pow(dec("0.9999999999999999999999999999"), dec("10000000000000000000000000000"));
    ASSERT_TRUE(far);
    EXPECT_LT(relative_error(*far, std::exp(-1.0L)), 1e-15);
}

TEST(DecimalMath, ErfAndNormalCdfAlwaysGiveAValue) {
    // erf and normal_cdf return a Decimal directly, with no failure case to test.
    EXPECT_EQ(erf(dec("0")).to_string(), "0");
    EXPECT_LT(relative_error(erf(dec("1")), std::erf(1.0L)), 1e-17);
    EXPECT_EQ(normal_cdf(dec("0")).to_string(), "0.5");
    EXPECT_NEAR(normal_cdf(dec("1.96")).to_f64(), 0.9750021048517795, 1e-15);
    // The lower tail at -40 lies far below 1e-28, so it rounds to 0; the upper side rounds to
    // exactly 1.
    EXPECT_EQ(normal_cdf(dec("-40")).to_string(), "0");
    EXPECT_EQ(normal_cdf(dec("40")).to_string(), "1");
}

// NaN passes through: even the functions that can fail return a result that holds NaN, not an
// empty one.
TEST(DecimalMath, NanInNanOut) {
    const Decimal nan = Decimal::nan();
    EXPECT_TRUE(ln(nan)->is_nan());
    EXPECT_TRUE(exp(nan)->is_nan());
    EXPECT_TRUE(sqrt(nan)->is_nan());
    EXPECT_TRUE(pow(dec("2"), nan)->is_nan());
    EXPECT_TRUE(erf(nan).is_nan());
    EXPECT_TRUE(normal_cdf(nan).is_nan());
}

}  // namespace
}  // namespace ombrelix::num
