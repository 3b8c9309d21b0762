/*
 * Computes statistics of a return series relative to a benchmark: regression and correlation
 * measures, tracking error and the ratios built on it, and up and down capture. Paired measures
 * first trim both lists to their leading common pairs, through common_pairs or a minimum of the
 * two sizes. information_ratio combines tracking_error with excess_return, and treynor_ratio
 * builds on beta.
 */
#include "ombrelix/stats/benchmark_statistics.hpp"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

#include "ombrelix/stats/sample_moments.hpp"

namespace ombrelix::stats {

namespace {

// treynor_ratio treats beta magnitudes below this as zero and returns 0 instead of dividing by a
// near-zero beta.
constexpr double guard = 1e-12;

// Averages the returns and the benchmark over the pairs whose benchmark value the predicate
// selects, then divides the two means; returns {0.02, -0.01, 0.03} against {0.01, -0.02, 0.02}
// with b > 0 keep pairs 0 and 2, giving 0.025 / 0.015 ≈ 1.67.
template <class Selects>
double capture_ratio(std::span<const double> returns, std::span<const double> benchmark, Selects selects) {
    const std::size_t k = std::min(returns.size(), benchmark.size());
    double returns_sum = 0.0;
    double benchmark_sum = 0.0;
    std::size_t count = 0;
    for (std::size_t i = 0; i < k; ++i) {
        if (!selects(benchmark[i])) continue;
        returns_sum += returns[i];
        benchmark_sum += benchmark[i];
        ++count;
    }
    // With no selected pair, or with selected benchmark values that sum to exactly 0, the result
    // is 0 rather than a division by zero.
    if (count == 0 || benchmark_sum == 0.0) return 0.0;
    const double u = static_cast<double>(count);
    return (returns_sum / u) / (benchmark_sum / u);
}

}  // namespace

double beta(std::span<const double> returns, std::span<const double> benchmark) {
    std::tie(returns, benchmark) = common_pairs(returns, benchmark);
    if (benchmark.size() < 2) return nan_value;
    const double benchmark_variance = sample_variance(benchmark);
    // The negated comparison also rejects a NaN variance, which a plain test for 0.0 would let
    // through.
    if (!(benchmark_variance > 0.0)) return nan_value;
    return sample_covariance(returns, benchmark) / benchmark_variance;
}

double correlation(std::span<const double> a, std::span<const double> b) {
    std::tie(a, b) = common_pairs(a, b);
    const double variance_a = sample_variance(a);
    const double variance_b = sample_variance(b);
    if (!(variance_a > 0.0) || !(variance_b > 0.0)) return nan_value;
    return sample_covariance(a, b) / (std::sqrt(variance_b) * std::sqrt(variance_a));
}

double excess_return(std::span<const double> returns, std::span<const double> benchmark) {
    return mean(returns) - mean(benchmark);
}

double tracking_error(std::span<const double> returns, std::span<const double> benchmark) {
    const std::size_t k = std::min(returns.size(), benchmark.size());
    if (k < 2) return nan_value;
    std::vector<double> differences(k);
    for (std::size_t i = 0; i < k; ++i) differences[i] = returns[i] - benchmark[i];
    return std::sqrt(sample_variance(differences));
}

double information_ratio(std::span<const double> returns, std::span<const double> benchmark) {
    const double error = tracking_error(returns, benchmark);
    if (error == 0.0 || std::isnan(error)) return nan_value;
    return excess_return(returns, benchmark) / error;
}

double treynor_ratio(std::span<const double> returns, std::span<const double> benchmark, double rfr) {
    std::tie(returns, benchmark) = common_pairs(returns, benchmark);
    const double b = beta(returns, benchmark);
    if (std::isnan(b)) return nan_value;
    if (std::fabs(b) < guard) return 0.0;
    return (mean(returns) - rfr) / b;
}

double upside_capture(std::span<const double> returns, std::span<const double> benchmark) {
    return capture_ratio(returns, benchmark, [](double b) { return b > 0.0; });
}

double downside_capture(std::span<const double> returns, std::span<const double> benchmark) {
    return capture_ratio(returns, benchmark, [](double b) { return b < 0.0; });
}

}  // namespace ombrelix::stats
