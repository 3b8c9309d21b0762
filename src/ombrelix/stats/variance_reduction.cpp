/*
 * Two Monte-Carlo variance-reduction estimators over paired samples, both cut to the shorter
 * input. One is antithetic averaging with its percentage variance reduction. The other is a
 * control-variate adjustment that subtracts beta times the control's offset from its known mean.
 */
#include "ombrelix/stats/variance_reduction.hpp"

#include <algorithm>
#include <cmath>

#include "ombrelix/stats/sample_moments.hpp"

namespace ombrelix::stats {

AntitheticEstimate antithetic_estimator(std::span<const double> normal, std::span<const double> antithetic) {
    const std::size_t n = std::min(normal.size(), antithetic.size());
    AntitheticEstimate estimate{std::vector<double>(n), 0.0};
    for (std::size_t i = 0; i < n; ++i) estimate.averaged_values[i] = (normal[i] + antithetic[i]) * 0.5;
    // With fewer than two pairs, the averages are still returned, with a reduction of 0.
    if (n < 2) return estimate;

    const double sn = std::sqrt(sample_variance(normal.first(n)));
    const double sa = std::sqrt(sample_variance(estimate.averaged_values));
    // A normal variance of 4 and an averaged variance of 1 give (1 - 1/4) * 100 = 75%.
    const double reduction = (1.0 - sa * sa / (sn * sn)) * 100.0;
    // A near-zero normal variance, or no reduction at all, leaves the 0 set at construction, which
    // keeps the percentage from going negative.
    if (sn * sn > 1e-15 && reduction > 0.0) estimate.variance_reduction_pct = reduction;
    return estimate;
}

ControlVariateAdjustment control_variate_adjust(std::span<const double> target, std::span<const double> control,
                                                double expected_control) {
    const std::size_t n = std::min(target.size(), control.size());
    const auto unchanged = [&] { return ControlVariateAdjustment{{target.begin(), target.end()}, 0.0, 0.0}; };
    if (n < 3) return unchanged();

    const std::span<const double> t = target.first(n);
    const std::span<const double> c = control.first(n);
    const double divisor = static_cast<double>(n - 1);
    const double covariance = sample_covariance(t, c);
    const double control_variance = sum_squared_deviations(c, mean(c)) / divisor;
    if (control_variance < 1e-15) return unchanged();

    const double beta = covariance / control_variance;
    const double target_variance = sum_squared_deviations(t, mean(t)) / divisor;
    // r_squared is capped at 1 and is 0 when the target has no spread.
    const double r_squared =
        target_variance > 1e-15 ? std::fmin(control_variance * (beta * beta) / target_variance, 1.0) : 0.0;
    ControlVariateAdjustment adjustment{std::vector<double>(n), beta, r_squared};
    // With beta 2 and an expected control of 1, a control draw of 1.5 lowers its target value by
    // 1.
    for (std::size_t i = 0; i < n; ++i) adjustment.adjusted_values[i] = t[i] - (c[i] - expected_control) * beta;
    return adjustment;
}

}  // namespace ombrelix::stats
