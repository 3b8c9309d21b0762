/*
 * Checks the calibration helpers on small hand-worked series: log returns, the Jarque–Bera
 * statistic, and the Hurst exponent with its 0.5 fallback. It also checks the full GBM parameter
 * set from calibrate_gbm_params, including its values for empty, zero, negative and flat price
 * series.
 */
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "ombrelix/stats/calibration.hpp"

namespace ombrelix::stats {
namespace {

using V = std::vector<double>;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(Calibration, LogReturnsSkipPairsWithoutPositivePrices) {
    // Only pairs of positive prices count: 1→2 and 4→8 give ln 2 each, while the pairs touching -1
    // are dropped.
    EXPECT_EQ(log_returns(V{1, 2, -1, 4, 8}), (V{std::log(2.0), std::log(2.0)}));
    EXPECT_TRUE(log_returns(V{5}).empty());
    EXPECT_TRUE(log_returns(V{nan, 1}).empty());
}

TEST(Calibration, JarqueBera) {
    // The expected values follow n/6 · (S² + K²/4), with S the skewness argument and K the
    // kurtosis argument: 6/6 · (1 + 4/4) = 2, ten times that for n = 60, and 100/6 · 1 with no
    // kurtosis.
    EXPECT_EQ(jarque_bera(6, 1, 2), 2.0);
    EXPECT_EQ(jarque_bera(60, 1, 2), 20.0);
    EXPECT_EQ(jarque_bera(100, 0, 0), 0.0);
    EXPECT_DOUBLE_EQ(jarque_bera(100, 1, 0), 100.0 / 6.0);
}

TEST(Calibration, HurstFallsBackToARandomWalk) {
    V nineteen(19, 1.0), twenty(20, 1.0), flat(100, 3.0);
    for (int i = 0; i < 19; ++i) nineteen[i] = i % 3;
    for (int i = 0; i < 20; ++i) twenty[i] = i % 3;
    // Repeating 0,1,2 patterns of nineteen and of twenty points, and a flat series, all give the
    // random-walk value 0.5.
    EXPECT_EQ(hurst_exponent(nineteen), 0.5);
    EXPECT_EQ(hurst_exponent(twenty), 0.5);
    EXPECT_EQ(hurst_exponent(flat), 0.5);
}

TEST(Calibration, HurstSeesTrendAndMeanReversion) {
    V alternating(200), trending(200);
    for (int i = 0; i < 200; ++i) {
        alternating[i] = i % 2 ? 1.0 : -1.0;
        trending[i] = std::sin(i / 30.0);
    }
    // A strictly alternating series reads as mean-reverting and a slow sine as trending, and the
    // estimate stays at or below 1.
    EXPECT_LT(hurst_exponent(alternating), 0.2);
    EXPECT_GT(hurst_exponent(trending), 0.8);
    EXPECT_LE(hurst_exponent(trending), 1.0);
}

TEST(Calibration, GrowingPrices) {
    // 7200 blocks per observation with default_blocks_per_year gives a factor of 365. The prices
    // 100, 110, 121 give two log returns of ln 1.1, so volatility is 0 and the shape statistics
    // are NaN. The historical return is 121/100 − 1 = 21%, with no drawdown.
    const CalibrationParams p = calibrate_gbm_params(V{100, 110, 121}, 7200, default_blocks_per_year);
    EXPECT_EQ(p.annualization_factor, 365.0);
    EXPECT_EQ(p.num_observations, 2u);
    EXPECT_DOUBLE_EQ(p.drift_per_obs, std::log(1.1));
    EXPECT_EQ(p.volatility_per_obs, 0.0);
    EXPECT_EQ(p.volatility_annual, 0.0);
    EXPECT_EQ(p.drift_annual, std::log(1.1) * 365);
    EXPECT_TRUE(std::isnan(p.skewness) && std::isnan(p.kurtosis) && std::isnan(p.jarque_bera));
    EXPECT_FALSE(p.is_normal);
    EXPECT_EQ(p.hurst_exponent, 0.5);
    EXPECT_TRUE(std::isnan(p.historical_sharpe));  // both simple returns are exactly 0.1
    EXPECT_NEAR(p.historical_return_pct, 21.0, 1e-9);
    EXPECT_EQ(p.historical_max_dd_pct, 0.0);
    EXPECT_EQ(p.first_price, 100.0);
    EXPECT_EQ(p.last_price, 121.0);
}

TEST(Calibration, DegenerateSeries) {
    const CalibrationParams empty = calibrate_gbm_params(V{}, 100, default_blocks_per_year);
    EXPECT_EQ(empty.num_observations, 0u);
    EXPECT_TRUE(std::isnan(empty.drift_per_obs) && std::isnan(empty.drift_annual) && std::isnan(empty.jarque_bera));
    EXPECT_EQ(empty.hurst_exponent, 0.5);
    EXPECT_EQ(empty.first_price, 0.0);
    EXPECT_EQ(empty.historical_sharpe, 0.0);

    // A zero price leaves no usable log returns, yet the path still falls from 100 to 0, a 100%
    // drawdown, and ends where it began, a 0% return.
    const CalibrationParams zero = calibrate_gbm_params(V{100, 0, 100}, 100, default_blocks_per_year);
    EXPECT_EQ(zero.num_observations, 0u);
    EXPECT_EQ(zero.historical_sharpe, 0.0);
    EXPECT_EQ(zero.historical_return_pct, 0.0);
    EXPECT_EQ(zero.historical_max_dd_pct, 100.0);

    // A non-positive first price gives 0 for both the historical return and the drawdown.
    const CalibrationParams negative = calibrate_gbm_params(V{-5, 10}, 100, default_blocks_per_year);
    EXPECT_EQ(negative.first_price, -5.0);
    EXPECT_EQ(negative.historical_return_pct, 0.0);
    EXPECT_EQ(negative.historical_max_dd_pct, 0.0);

    const CalibrationParams flat = calibrate_gbm_params(V{5, 5, 5}, 100, default_blocks_per_year);
    EXPECT_EQ(flat.volatility_per_obs, 0.0);
    EXPECT_TRUE(std::isnan(flat.historical_sharpe));

    // With 0 blocks per observation the factor is infinite.
    EXPECT_TRUE(std::isinf(calibrate_gbm_params(V{1, 2}, 0, default_blocks_per_year).annualization_factor));
}

}  // namespace
}  // namespace ombrelix::stats
