/*
 * Builds a DistributionSummary from the finite values of a sample. It sorts a copy once, so the
 * quantiles, minimum and maximum are read directly from that copy. Zero or one finite value takes
 * a fixed shortcut.
 */
#include "ombrelix/stats/distribution_summary.hpp"

#include <cmath>
#include <vector>

#include "ombrelix/stats/mc_stats.hpp"
#include "ombrelix/stats/sample_moments.hpp"
#include "ombrelix/stats/shape_statistics.hpp"
#include "ombrelix/stats/total_order.hpp"

namespace ombrelix::stats {

namespace {

DistributionSummary empty_summary() {
    const double x = nan_value;
    // Aggregate initialisation is positional: these lists follow the field order of
    // DistributionSummary and must change with it.
    return {0, x, x, x, x, x, x, x, x, x, x, x, x, x, x, x, x, x, x};
}

DistributionSummary single_value_summary(double v) {
    const double x = nan_value;
    // With one value, min through mean all equal it, iqr and mad are 0, and std, skewness,
    // kurtosis and cv are NaN.
    return {1, v, v, v, v, v, v, v, v, v, v, v, v, x, 0.0, 0.0, x, x, x};
}

}  // namespace

DistributionSummary distribution_summary(std::span<const double> values) {
    const std::vector<double> finite = finite_values(values);
    if (finite.empty()) return empty_summary();
    const std::vector<double> s = sorted_copy(finite);
    if (s.size() == 1) return single_value_summary(s[0]);

    DistributionSummary summary{};
    summary.count = s.size();
    summary.min = s.front();
    summary.p01 = quantile(s, 0.01);
    summary.p05 = quantile(s, 0.05);
    summary.p10 = quantile(s, 0.10);
    summary.p25 = quantile(s, 0.25);
    summary.p50 = quantile(s, 0.50);
    summary.p75 = quantile(s, 0.75);
    summary.p90 = quantile(s, 0.90);
    summary.p95 = quantile(s, 0.95);
    summary.p99 = quantile(s, 0.99);
    summary.max = s.back();
    summary.mean = mean(s);
    summary.std = std::sqrt(sample_variance(s));
    summary.iqr = summary.p75 - summary.p25;

    std::vector<double> deviations(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) deviations[i] = std::fabs(s[i] - summary.p50);
    // quantile needs ascending input, hence the sort; {1, 2, 3, 4, 10} has median 3 and sorted
    // deviations {0, 1, 1, 2, 7}, so mad is 1.
    summary.mad = quantile(sorted_copy(deviations), 0.5);

    summary.skewness = skewness(s);
    summary.kurtosis = kurtosis(s);
    summary.cv = std::fabs(summary.mean) > 1e-15 ? summary.std / std::fabs(summary.mean) : nan_value;
    return summary;
}

}  // namespace ombrelix::stats
