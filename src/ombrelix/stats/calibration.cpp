/*
 * Estimates geometric-Brownian-motion parameters and descriptive statistics from a price series.
 * calibrate_gbm_params uses log returns for the moments and the Hurst exponent, and simple returns
 * for the Sharpe ratio. It then scales the per-observation values by A = blocks_per_year /
 * observe_interval. hurst_exponent fits a least-squares line of log mean rescaled range against
 * log window size, and mean_rescaled_range supplies each point of that line.
 */
#include "ombrelix/stats/calibration.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include "ombrelix/stats/price_path_statistics.hpp"
#include "ombrelix/stats/return_statistics.hpp"
#include "ombrelix/stats/sample_moments.hpp"
#include "ombrelix/stats/shape_statistics.hpp"

namespace ombrelix::stats {

namespace {

constexpr double random_walk_hurst = 0.5;
constexpr double jarque_bera_critical = 5.991;  // chi-square, 2 degrees of freedom, 95 %

// Mean of R / S over the blocks of w values that have a positive variance; absent when none has.
std::optional<double> mean_rescaled_range(std::span<const double> x, std::size_t w) {
    double total = 0.0;
    std::size_t counted = 0;
    // Blocks do not overlap, and a tail shorter than w is dropped: with 50 values and w = 40, only
    // the first 40 are used.
    for (std::size_t start = 0; start + w <= x.size(); start += w) {
        const std::span<const double> block = x.subspan(start, w);
        const double a = mean(block);
        double partial = 0.0;
        double highest = -std::numeric_limits<double>::infinity();
        double lowest = std::numeric_limits<double>::infinity();
        for (double v : block) {
            // partial is the cumulative deviation from the block mean; its range over the block is
            // R, and sqrt(variance) below is S.
            partial += v - a;
            highest = std::max(highest, partial);
            lowest = std::min(lowest, partial);
        }
        const double variance = sum_squared_deviations(block, a) / static_cast<double>(w - 1);
        // A flat block has S = 0, so it is skipped rather than divided by.
        if (!(variance > 0.0)) continue;
        total += (highest - lowest) / std::sqrt(variance);
        ++counted;
    }
    if (counted == 0) return std::nullopt;
    return total / static_cast<double>(counted);
}

}  // namespace

std::vector<double> log_returns(std::span<const double> prices) {
    std::vector<double> out;
    if (prices.size() < 2) return out;
    out.reserve(prices.size() - 1);
    for (std::size_t i = 1; i < prices.size(); ++i) {
        if (prices[i - 1] > 0.0 && prices[i] > 0.0) out.push_back(std::log(prices[i] / prices[i - 1]));
    }
    return out;
}

double hurst_exponent(std::span<const double> x) {
    if (x.size() < 20) return random_walk_hurst;
    std::vector<std::size_t> sizes;
    for (std::size_t w : std::array<std::size_t, 5>{10, 20, 40, 80, 160}) {
        // Only windows strictly shorter than the series are kept: 30 values keep 10 and 20, and
        // 100 values keep 10, 20, 40 and 80.
        if (w < x.size()) sizes.push_back(w);
    }
    if (sizes.size() < 2) return random_walk_hurst;

    double sx = 0.0, sy = 0.0, sxy = 0.0, sxx = 0.0;
    std::size_t points = 0;
    for (std::size_t w : sizes) {
        const std::optional<double> rs = mean_rescaled_range(x, w);
        if (!rs) continue;
        const double lx = std::log(static_cast<double>(w));
        const double ly = std::log(*rs);
        sx += lx;
        sy += ly;
        sxy += lx * ly;
        sxx += lx * lx;
        ++points;
    }
    if (points < 2) return random_walk_hurst;
    const double k = static_cast<double>(points);
    const double den = sxx * k - sx * sx;
    if (std::fabs(den) < 1e-12) return random_walk_hurst;
    // This is the least-squares slope of ln(R/S) on ln(w); a NaN slope is returned as is, and any
    // other slope is clamped.
    const double slope = (sxy * k - sx * sy) / den;
    if (std::isnan(slope)) return slope;
    return std::clamp(slope, 0.0, 1.0);
}

double jarque_bera(std::uint64_t n, double skewness, double kurtosis) {
    // For n = 100, S = 0.5 and K = 1, the statistic is (0.25 + 0.25) * 100 / 6 ≈ 8.33, which is
    // above 5.991, so is_normal is false.
    return (kurtosis * kurtosis * 0.25 + skewness * skewness) * (static_cast<double>(n) / 6.0);
}

CalibrationParams calibrate_gbm_params(std::span<const double> prices, std::uint64_t observe_interval,
                                       double blocks_per_year) {
    const std::vector<double> r = log_returns(prices);
    CalibrationParams p{};
    // Counts log returns only, so pairs with a non-positive price are left out of the count.
    p.num_observations = r.size();
    p.drift_per_obs = mean_return(r);
    p.volatility_per_obs = volatility(r);
    p.skewness = skewness(r);
    p.kurtosis = kurtosis(r);
    p.hurst_exponent = hurst_exponent(r);

    // With 2628000 blocks per year and observe_interval 100, A = 26280 and sqrt(A) ≈ 162.1, so a
    // per-observation deviation of 0.001 becomes about 0.162 a year.
    const double a = blocks_per_year / static_cast<double>(observe_interval);
    p.annualization_factor = a;
    const std::vector<double> simple = returns(prices);
    // Simple returns skip only pairs whose first price is zero, so they can cover different pairs
    // than the log-return moments do.
    p.historical_sharpe = simple.size() >= 2 ? sharpe_ratio(simple, 0.0) * std::sqrt(a) : 0.0;
    p.historical_return_pct =
        prices.size() >= 2 && prices.front() > 0.0 ? (prices.back() / prices.front() - 1.0) * 100.0 : 0.0;

    p.volatility_annual = std::sqrt(a) * p.volatility_per_obs;
    // Ito's correction turns the mean log return into the drift of the GBM.
    p.drift_annual = 0.5 * p.volatility_annual * p.volatility_annual + p.drift_per_obs * a;

    p.jarque_bera = jarque_bera(p.num_observations, p.skewness, p.kurtosis);
    p.is_normal = p.jarque_bera < jarque_bera_critical;
    p.first_price = prices.empty() ? 0.0 : prices.front();
    p.last_price = prices.empty() ? 0.0 : prices.back();

    p.historical_max_dd_pct = max_drawdown(prices) * 100.0;
    return p;
}

}  // namespace ombrelix::stats
