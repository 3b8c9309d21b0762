/*
 * Checks the list statistics on plain vectors of doubles: return ratios and tail risk, drawdown
 * measures on price paths, and paired measures against a benchmark. Each expected value is worked
 * out by hand from a small list, so the expression on the right states the formula the function
 * must follow. Empty, single, constant and NaN inputs fix which functions answer NaN and which
 * answer 0. Two tests compare value_at_risk and cvar with a full std::sort to show they pick the
 * same order statistic.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "ombrelix/stats/benchmark_statistics.hpp"
#include "ombrelix/stats/price_path_statistics.hpp"
#include "ombrelix/stats/return_statistics.hpp"

namespace ombrelix::stats {
namespace {

using V = std::vector<double>;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

TEST(ReturnStatistics, EmptyAndShortInput) {
    const V none;
    EXPECT_TRUE(std::isnan(mean_return(none)));
    // One value gives no sample deviation, so volatility is NaN; sharpe_ratio on one return below
    // is NaN for the same reason.
    EXPECT_TRUE(std::isnan(volatility(V{0.1})));
    EXPECT_TRUE(std::isnan(annualized_return(none, 365)));
    // The counting measures answer 0 on an empty list rather than NaN.
    EXPECT_EQ(win_rate(none), 0.0);
    EXPECT_EQ(profit_factor(none), 0.0);
    EXPECT_EQ(omega_ratio(none, 0.0), 0.0);
    EXPECT_TRUE(std::isnan(sharpe_ratio(V{0.01}, 0.0)));
    EXPECT_TRUE(std::isnan(sortino_ratio(none, 0.0)));
    EXPECT_TRUE(std::isnan(calmar_ratio(none, 365)));
    EXPECT_TRUE(std::isnan(value_at_risk(none, 0.95)));
    EXPECT_TRUE(std::isnan(cvar(none, 0.95)));
}

TEST(ReturnStatistics, Ratios) {
    // The mean is 0, and the downside squares only the losses, 0.01 + 0.0025, but divides by all
    // four returns.
    EXPECT_EQ(sortino_ratio(V{0.1, -0.1, 0.05, -0.05}, 0.0), 0.0 / std::sqrt(0.0125 / 4));
    // Mean 0.05/4; the only shortfall is −0.1, so the downside is sqrt(0.01/4), and the zero
    // return adds nothing.
    EXPECT_DOUBLE_EQ(sortino_ratio(V{0.1, -0.1, 0.05, 0.0}, 0.0), (0.05 / 4) / std::sqrt(0.01 / 4));
    EXPECT_TRUE(std::isnan(sortino_ratio(V{0.1, 0.2}, 0.0)));
    EXPECT_TRUE(std::isnan(sharpe_ratio(V{0.5, 0.5, 0.5}, 0.0)));
    // Mean 0.015; deviations of ±0.005 square to 0.00005 in total, divided by n − 1 = 1, with no
    // annualizing.
    EXPECT_DOUBLE_EQ(sharpe_ratio(V{0.01, 0.02}, 0.005), (0.015 - 0.005) / std::sqrt(0.00005));
    EXPECT_EQ(profit_factor(V{0.1, 0.2}), 0.0);
    // Gains of 0.3 over losses of 0.1 give 3; the NaN enters neither sum.
    EXPECT_DOUBLE_EQ(profit_factor(V{0.3, -0.1, nan}), 3.0);
    EXPECT_DOUBLE_EQ(omega_ratio(V{0.02, -0.01, 0.03}, 0.0), 5.0);
    // One win in four entries: the zero return is not a win, and the NaN still counts in the
    // denominator.
    EXPECT_DOUBLE_EQ(win_rate(V{0.1, -0.1, 0.0, nan}), 0.25);
    // The growth 1.1 × 1.1 = 1.21 is raised to periods per year over count, 1/2, and then 1 is
    // subtracted.
    EXPECT_DOUBLE_EQ(annualized_return(V{0.1, 0.1}, 1.0), std::pow(1.21, 0.5) - 1.0);
}

TEST(ReturnStatistics, CalmarUsesTheEquityCurveFrom100) {
    // The equity 100, 110, 110, 132 never falls; with no drawdown the ratio is NaN.
    EXPECT_TRUE(std::isnan(calmar_ratio(V{0.1, 0.0, 0.2}, 365)));
    // The equity goes 100 → 110 → 55 → 66, a drawdown of 0.5 from the peak; the exponent is 2
    // periods per year over 3 returns.
    const double annual = std::pow(1.1 * 0.5 * 1.2, 2.0 / 3.0) - 1.0;
    EXPECT_DOUBLE_EQ(calmar_ratio(V{0.1, -0.5, 0.2}, 2.0), annual / 0.5);
}

TEST(ReturnStatistics, TailRisk) {
    const V r = {-0.05, 0.01, -0.02, 0.03};
    // Sorted: −0.05, −0.02, 0.01, 0.03; k = floor(4 × 0.5) = 2 picks 0.01, and VaR negates it.
    EXPECT_DOUBLE_EQ(value_at_risk(r, 0.5), -0.01);
    // cvar negates the mean of the k = 2 smallest, (−0.05 − 0.02)/2.
    EXPECT_DOUBLE_EQ(cvar(r, 0.5), 0.035);
    EXPECT_EQ(r, (V{-0.05, 0.01, -0.02, 0.03}));  // the caller's list is not reordered

    const V ten = {0.03, -0.01, 0.02, -0.07, 0.05, 0.0, -0.02, 0.01, 0.04, -0.03};
    // 10 × (1 − 0.95) floors to k = 0, the smallest value, −0.07.
    EXPECT_EQ(value_at_risk(ten, 0.95), 0.07);
    // With k = 0 cvar still averages one value.
    EXPECT_EQ(cvar(ten, 0.95), 0.07);
    EXPECT_EQ(value_at_risk(ten, 1.5), 0.07);    // negative product saturates to index 0
    EXPECT_EQ(value_at_risk(ten, -5.0), -0.05);  // past the end clamps to the largest
    EXPECT_EQ(value_at_risk(ten, nan), 0.07);

    V hundred(100);
    // 37 is coprime to 100, so the values are 0.000 to 0.099, each once, in shuffled order.
    for (int i = 0; i < 100; ++i) hundred[i] = (i * 37 % 100) / 1000.0;
    // 1 − 0.95 is slightly above 0.05, so 100 × it floors to k = 5, the sixth smallest value,
    // 0.005.
    EXPECT_EQ(value_at_risk(hundred, 0.95), -0.005);
    EXPECT_DOUBLE_EQ(cvar(hundred, 0.95), -0.002);
}

// Selection follows the IEEE total order: a negative NaN lies below −inf, a positive NaN lies
// above every number, and −0.0 lies below +0.0.
TEST(ReturnStatistics, TailRiskSortsInTheTotalOrder) {
    const double negative_nan = -std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(std::isnan(value_at_risk(V{0.1, negative_nan, -inf}, 0.99)));
    EXPECT_EQ(value_at_risk(V{0.1, nan, -0.2}, 0.99), 0.2);
    // −0.0 is the smallest, so VaR is +0.0, and negating it sets the sign bit.
    EXPECT_TRUE(std::signbit(-value_at_risk(V{0.0, -0.0, 1.0}, 0.99)));
}

TEST(ReturnStatistics, TailRiskAgreesWithAFullSort) {
    std::mt19937_64 rng(7);
    std::normal_distribution<double> normal(0.0, 0.01);
    V r(10'001);
    for (double& x : r) x = std::round(normal(rng) * 1e4) / 1e4;  // rounded: many equal values
    V sorted = r;
    std::sort(sorted.begin(), sorted.end());
    for (double c : {0.5, 0.9, 0.95, 0.99, 0.9999}) {
        // The index the functions must match: floor(n × (1 − c)).
        const auto k = static_cast<std::size_t>(std::floor(r.size() * (1.0 - c)));
        EXPECT_EQ(value_at_risk(r, c), -sorted[k]) << c;
        double tail = 0.0;
        // The check is exact, so cvar must equal this ascending sum of the max(k, 1) smallest
        // values bit for bit.
        for (std::size_t i = 0; i < std::max<std::size_t>(k, 1); ++i) tail += sorted[i];
        EXPECT_EQ(cvar(r, c), -(tail / std::max<std::size_t>(k, 1))) << c;
    }
}

TEST(PricePathStatistics, Returns) {
    // The return from the price 0 is left out; only 2/1 − 1 = 1 remains.
    EXPECT_EQ(returns(V{0, 1, 2}), (V{1.0}));
    EXPECT_TRUE(returns(V{5}).empty());
    const V with_nan = returns(V{nan, 1});
    ASSERT_EQ(with_nan.size(), 1u);
    EXPECT_TRUE(std::isnan(with_nan[0]));
}

TEST(PricePathStatistics, Drawdowns) {
    EXPECT_EQ(max_drawdown(V{}), 0.0);
    EXPECT_EQ(max_drawdown(V{100, 120, 90, 130}), 0.25);
    // The fall from 3 to 1.5 gives 0.5; the negative prices and the NaN produce nothing larger.
    EXPECT_EQ(max_drawdown(V{-5, -10, nan, 3, 1.5}), 0.5);
    EXPECT_EQ(last_drawdown(V{100, 120, 90}), 0.25);
    EXPECT_EQ(last_drawdown(V{}), 0.0);
    EXPECT_EQ(last_drawdown(V{-1, -2}), 0.0);
    EXPECT_EQ(ulcer_index(V{}), 0.0);
    // Drawdowns in percent are 0, 10, 0; the root of their mean square is sqrt(100/3).
    EXPECT_EQ(ulcer_index(V{100, 90, 100}), std::sqrt(100.0 / 3.0));
    EXPECT_EQ(ulcer_index(V{100, 90, 100}), 5.773502691896258);
}

TEST(PricePathStatistics, PainAndRecovery) {
    const double mean_return = (-0.1 + 10.0 / 90.0) / 2.0;
    // The ulcer index enters as a fraction, ulcer / 100.
    EXPECT_DOUBLE_EQ(pain_ratio(V{100, 90, 100}, 0.0), mean_return / (std::sqrt(100.0 / 3.0) / 100.0));
    EXPECT_EQ(pain_ratio(V{100}, 0.0), 0.0);
    EXPECT_EQ(pain_ratio(V{100, 110}, 0.0), 0.0);
    EXPECT_TRUE(std::isnan(pain_ratio(V{100, 90, nan}, 0.0)));

    EXPECT_EQ(recovery_factor(V{100}), 0.0);
    EXPECT_EQ(recovery_factor(V{100, 110, 120}), 0.0);
    // A total return of 0.2 over the 0.2 drop from 100 to 80 gives 1.
    EXPECT_DOUBLE_EQ(recovery_factor(V{100, 80, 120}), 0.2 / 0.2);
}

TEST(BenchmarkStatistics, UnequalLengths) {
    // Covariance and benchmark variance over the two common pairs.
    EXPECT_DOUBLE_EQ(beta(V{0.01, 0.03, 0.5}, V{0.02, 0.04}), (0.01 * 0.01 + 0.01 * 0.01) / (0.0002));
    // One common pair has no sample covariance; a constant benchmark, below, has zero variance.
    EXPECT_TRUE(std::isnan(beta(V{0.01}, V{0.02, 0.04})));
    EXPECT_TRUE(std::isnan(beta(V{0.01, 0.02}, V{0.02, 0.02})));
    EXPECT_DOUBLE_EQ(correlation(V{1, 2, 3}, V{2, 4, 6}), 1.0);
    EXPECT_TRUE(std::isnan(correlation(V{1, 1, 1}, V{2, 4, 6})));
    // Each mean runs over its own full list: 0.03 − 0.01, not the common-pair 0.02 − 0.01.
    EXPECT_DOUBLE_EQ(excess_return(V{0.02, 0.04}, V{0.01}), 0.02);
    EXPECT_TRUE(std::isnan(excess_return(V{0.02}, V{})));
}

TEST(BenchmarkStatistics, PairedRatiosUseOnlyTheCommonPairs) {
    // Each ratio of lists of unequal lengths is the ratio of their first k = min(n, m) pairs.
    struct Case {
        V a, b;
    };
    const Case cases[] = {
        {{1, 2, 3, 4, 2.5}, {1, 2, 3, 4}},
        {{1, 2, 3, 4}, {1, 2, 3, 4, 2.5}},
        {{0.012, -0.007, 0.021, 0.003, -0.015, 0.009, 0.3}, {0.010, -0.004, 0.015}},
        {{0.02, 0.01}, {0.01, 0.03, -0.2, 0.5}},
    };
    for (const Case& c : cases) {
        const std::size_t k = std::min(c.a.size(), c.b.size());
        const V a(c.a.begin(), c.a.begin() + k);
        const V b(c.b.begin(), c.b.begin() + k);
        EXPECT_EQ(correlation(c.a, c.b), correlation(a, b)) << k;
        EXPECT_EQ(beta(c.a, c.b), beta(a, b)) << k;
        EXPECT_EQ(treynor_ratio(c.a, c.b, 0.001), treynor_ratio(a, b, 0.001)) << k;
    }
    EXPECT_NEAR(correlation(V{1, 2, 3, 4, 2.5}, V{1, 2, 3, 4}), 1.0, 1e-15);
    EXPECT_DOUBLE_EQ(beta(V{1, 2, 3, 4, 2.5}, V{1, 2, 3, 4}), 1.0);
    EXPECT_DOUBLE_EQ(treynor_ratio(V{1, 2, 3, 4, 2.5}, V{1, 2, 3, 4}, 0.0), 2.5);
}

TEST(BenchmarkStatistics, EqualLengthsKeepTheirValuesBitForBit) {
    const V r = {0.012, -0.007, 0.021, 0.003, -0.015, 0.009};
    const V b = {0.010, -0.004, 0.015, 0.001, -0.012, 0.006};
    EXPECT_EQ(beta(r, b), 0x1.55189144b7b8cp+0);
    EXPECT_EQ(correlation(r, b), 0x1.fd0e6cd4042d4p-1);
    EXPECT_EQ(treynor_ratio(r, b, 0.001), 0x1.16b8c99728fa8p-9);
    // Identical lists round to one unit above 1, and that value is expected as it is, not clamped
    // to 1.
    EXPECT_EQ(correlation(V{1, 2, 3, 4}, V{1, 2, 3, 4}), 1.0000000000000002);
}

TEST(BenchmarkStatistics, TrackingInformationTreynor) {
    const V r = {0.02, 0.01, 0.04};
    const V b = {0.01, 0.01, 0.02};
    // The differences r − b are 0.01, 0, 0.02 with mean 0.01; their squared deviations are divided
    // by n − 1 = 2.
    const double te = std::sqrt(((0.01 - 0.01) * (0.01 - 0.01) + 0.01 * 0.01 + 0.01 * 0.01) / 2.0);
    EXPECT_NEAR(tracking_error(r, b), te, 1e-15);
    EXPECT_TRUE(std::isnan(tracking_error(V{0.1}, V{0.2})));
    EXPECT_TRUE(std::isnan(information_ratio(V{0.1, 0.2}, V{0.0, 0.1})));  // zero tracking error
    EXPECT_NEAR(information_ratio(r, b), (0.07 / 3 - 0.04 / 3) / te, 1e-12);
    EXPECT_TRUE(std::isnan(treynor_ratio(V{}, V{}, 0.0)));
    // Constant returns give a beta of 0, and the ratio is then 0, not infinite.
    EXPECT_EQ(treynor_ratio(V{0.1, 0.1, 0.1}, V{0.01, 0.02, 0.03}, 0.0), 0.0);
    EXPECT_DOUBLE_EQ(treynor_ratio(V{0.02, 0.04}, V{0.01, 0.02}, 0.01), (0.03 - 0.01) / 2.0);
}

TEST(BenchmarkStatistics, Captures) {
    const V r = {0.02, -0.03, 0.01, 0.05};
    const V b = {0.01, -0.02, 0.0, 0.03};
    // The benchmark-zero period counts as neither up nor down: the up periods give
    // (0.07/2)/(0.04/2), and only −0.03 / −0.02 is down.
    EXPECT_DOUBLE_EQ(upside_capture(r, b), (0.07 / 2) / (0.04 / 2));
    EXPECT_DOUBLE_EQ(downside_capture(r, b), 1.5);
    EXPECT_EQ(upside_capture(r, V{-0.01}), 0.0);
    EXPECT_EQ(downside_capture(V{}, V{}), 0.0);
}

}  // namespace
}  // namespace ombrelix::stats
