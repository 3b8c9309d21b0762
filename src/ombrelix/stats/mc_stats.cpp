/*
 * Implements the Monte-Carlo helper statistics on top of mean, sample_variance and
 * sum_squared_deviations. standard_error feeds both confidence_interval_95 and running_stderr.
 * running_stderr calls it once for each prefix, so the series costs quadratic time.
 */
#include "ombrelix/stats/mc_stats.hpp"

#include <cmath>

#include "ombrelix/stats/sample_moments.hpp"

namespace ombrelix::stats {

double mc_mean(std::span<const double> values) { return mean(values); }

double sample_std(std::span<const double> values) { return std::sqrt(sample_variance(values)); }

double standard_error(std::span<const double> values) {
    // A standard error needs a sample deviation, and a sample deviation needs at least two values.
    if (values.size() < 2) return nan_value;
    return std::sqrt(sample_variance(values)) / std::sqrt(static_cast<double>(values.size()));
}

ConfidenceInterval confidence_interval_95(std::span<const double> values) {
    if (values.size() < 2) return {nan_value, nan_value};
    const double m = mean(values);
    // 1.96 is the two-sided 95 % normal quantile.
    const double half_width = standard_error(values) * 1.96;
    return {m - half_width, m + half_width};
}

double quantile(std::span<const double> sorted, double p) {
    const std::size_t n = sorted.size();
    if (n == 0 || std::isnan(p) || p < 0.0 || p > 1.0) return nan_value;
    if (n == 1) return sorted[0];
    if (p == 1.0) return sorted[n - 1];
    // h is the fractional rank: for {10, 20, 30, 40} and p = 0.25, h = 0.75, i = 0 and f = 0.75,
    // giving 0.75 * 20 + 0.25 * 10 = 17.5.
    const double h = p * static_cast<double>(n - 1);
    const double whole = std::floor(h);
    const auto i = static_cast<std::size_t>(whole);
    // p just below 1 can round h up to the last rank: there is no upper neighbour to blend in then.
    if (i + 1 >= n) return sorted[n - 1];
    const double f = h - whole;
    return f * sorted[i + 1] + (1.0 - f) * sorted[i];
}

double prob_above(std::span<const double> values, double threshold) {
    if (values.empty()) return nan_value;
    std::size_t count = 0;
    // NaN values fail the comparison, so they are never counted but still enlarge the denominator.
    for (double v : values) count += v > threshold ? 1 : 0;
    return static_cast<double>(count) / static_cast<double>(values.size());
}

double prob_below(std::span<const double> values, double threshold) {
    if (values.empty()) return nan_value;
    std::size_t count = 0;
    for (double v : values) count += v < threshold ? 1 : 0;
    return static_cast<double>(count) / static_cast<double>(values.size());
}

std::vector<double> running_mean(std::span<const double> values) {
    std::vector<double> out(values.size());
    double total = 0.0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        total += values[i];
        out[i] = total / static_cast<double>(i + 1);
    }
    return out;
}

std::vector<double> running_stderr(std::span<const double> values) {
    std::vector<double> out(values.size());
    if (values.empty()) return out;
    out[0] = nan_value;
    // values.first(k + 1) is the prefix that ends at index k.
    for (std::size_t k = 1; k < values.size(); ++k) out[k] = standard_error(values.first(k + 1));
    return out;
}

std::vector<double> moment_match(std::span<const double> values, double target_mean, double target_std) {
    if (values.size() <= 1) return {values.begin(), values.end()};
    const double m = mean(values);
    const double s = std::sqrt(sample_variance(values));
    // Without spread there is no scale to divide by, so every output is the target mean.
    if (s < 1e-15) return std::vector<double>(values.size(), target_mean);
    std::vector<double> out(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) out[i] = (values[i] - m) / s * target_std + target_mean;
    return out;
}

double effective_sample_size(std::span<const double> values) {
    const std::size_t count = values.size();
    const double n = static_cast<double>(count);
    if (count < 4) return n;
    const double m = mean(values);
    // v divides by n, not n - 1, and rho below is the lag-1 autocorrelation over the n - 1
    // neighbouring pairs.
    const double v = sum_squared_deviations(values, m) / n;
    if (v < 1e-15) return n;
    double lagged = 0.0;
    for (std::size_t i = 1; i < count; ++i) lagged += (values[i] - m) * (values[i - 1] - m);
    const double rho = lagged / (n - 1.0) / v;
    // fmax keeps the floor when rho is NaN; the clamp keeps the result in [1, 2n].
    const double e = n / std::fmax(1.0 + 2.0 * rho, 0.1);
    // For n = 100, rho = 0.25 gives e ≈ 66.7, while rho = -0.45 makes the denominator 0.1 and e =
    // 1000, which is clamped to 2n = 200.
    if (e < 1.0) return 1.0;
    if (e > 2.0 * n) return 2.0 * n;
    return e;
}

}  // namespace ombrelix::stats
