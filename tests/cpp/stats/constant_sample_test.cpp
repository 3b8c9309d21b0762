// A sample of equal values has no spread, whether or not the float sum of its values divides back to them
// exactly (twenty 0.01 do not; twenty 1.0 do, and are the reference).
#include <cmath>
#include <cstddef>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "ombrelix/stats/benchmark_statistics.hpp"
#include "ombrelix/stats/calibration.hpp"
#include "ombrelix/stats/distribution_summary.hpp"
#include "ombrelix/stats/mc_stats.hpp"
#include "ombrelix/stats/return_statistics.hpp"
#include "ombrelix/stats/sample_moments.hpp"
#include "ombrelix/stats/shape_statistics.hpp"

namespace ombrelix::stats {
namespace {

using V = std::vector<double>;

// One parameter case: count copies of value.
struct ConstantSample {
    double value;
    std::size_t count;
};

// gtest calls this to print a parameter, so a failing case reads like "20 x 0.01".
void PrintTo(const ConstantSample& s, std::ostream* out) { *out << s.count << " x " << s.value; }

class ConstantSampleStatistics : public testing::TestWithParam<ConstantSample> {};

TEST_P(ConstantSampleStatistics, HaveNoSpread) {
    const auto [c, n] = GetParam();
    const V x(n, c);
    V varying(n);
    // varying cycles through -0.01, 0 and 0.01, so it has spread where x has none.
    for (std::size_t i = 0; i < n; ++i) varying[i] = 0.01 * static_cast<double>(i % 3) - 0.01;

    EXPECT_EQ(mean_return(x), c);
    EXPECT_EQ(volatility(x), 0.0);
    EXPECT_EQ(sample_std(x), 0.0);
    EXPECT_EQ(standard_error(x), 0.0);
    const ConfidenceInterval ci = confidence_interval_95(x);
    EXPECT_EQ(ci.lower, c);
    EXPECT_EQ(ci.upper, c);
    // Shape statistics and the Sharpe ratio come out NaN for zero spread, not 0.
    EXPECT_TRUE(std::isnan(skewness(x)));
    EXPECT_TRUE(std::isnan(kurtosis(x)));
    EXPECT_TRUE(std::isnan(sharpe_ratio(x, 0.0)));

    // With x constant, its covariance with varying is 0, so beta of x on varying and the Treynor
    // ratio are 0. Beta the other way uses x's zero variance and is NaN, as is the correlation.
    EXPECT_EQ(sample_covariance(x, varying), 0.0);
    EXPECT_EQ(beta(x, varying), 0.0);
    EXPECT_EQ(treynor_ratio(x, varying, 0.0), 0.0);
    EXPECT_TRUE(std::isnan(beta(varying, x)));
    EXPECT_TRUE(std::isnan(correlation(varying, x)));
    // Against a zero benchmark every difference is c, so the tracking error is 0 and the
    // information ratio is NaN rather than an infinity.
    EXPECT_EQ(tracking_error(x, V(n, 0.0)), 0.0);
    EXPECT_TRUE(std::isnan(information_ratio(x, V(n, 0.0))));

    const DistributionSummary summary = distribution_summary(x);
    EXPECT_EQ(summary.mean, c);
    EXPECT_EQ(summary.std, 0.0);
    // cv is 0 here: a zero std over a nonzero mean.
    EXPECT_EQ(summary.cv, 0.0);
    EXPECT_TRUE(std::isnan(summary.skewness) && std::isnan(summary.kurtosis));

    EXPECT_EQ(hurst_exponent(x), 0.5);  // no block has a range to rescale
}

INSTANTIATE_TEST_SUITE_P(Samples, ConstantSampleStatistics,
                         testing::Values(ConstantSample{0.01, 20}, ConstantSample{0.1, 20}, ConstantSample{0.003, 100},
                                         ConstantSample{1.0, 20}));

TEST(ConstantSampleStatistics, GbmCalibrationOfAConstantLogReturn) {
    // 2^44 * 1.25^k is exact up to k = 22, so every log return is the same float ln 1.25.
    V prices{17592186044416.0};
    // Each step multiplies by 1.25, giving 23 prices and 22 returns.
    for (int k = 0; k < 22; ++k) prices.push_back(prices.back() * 1.25);
    ASSERT_EQ(log_returns(prices), V(22, std::log(1.25)));

    const CalibrationParams p = calibrate_gbm_params(prices, 7200, default_blocks_per_year);
    // Equal log returns give their value as the drift and no volatility, so the shape statistics
    // are NaN and the series is not judged normal.
    EXPECT_EQ(p.drift_per_obs, std::log(1.25));
    EXPECT_EQ(p.volatility_per_obs, 0.0);
    EXPECT_EQ(p.volatility_annual, 0.0);
    EXPECT_EQ(p.drift_annual, std::log(1.25) * 365);
    EXPECT_TRUE(std::isnan(p.skewness) && std::isnan(p.kurtosis) && std::isnan(p.jarque_bera));
    EXPECT_FALSE(p.is_normal);
    EXPECT_EQ(p.hurst_exponent, 0.5);
}

}  // namespace
}  // namespace ombrelix::stats
