#pragma once
// Variance-reduction estimators for Monte-Carlo samples. Lists are paired over their common length.
#include <span>
#include <vector>

namespace ombrelix::stats {

struct AntitheticEstimate {
    std::vector<double> averaged_values;
    double variance_reduction_pct;  // never negative
};

struct ControlVariateAdjustment {
    std::vector<double> adjusted_values;
    double beta;
    double r_squared;
};

// Averages paired normal and antithetic draws, and reports how much of the normal sample's variance the
// averaging removed, in percent.
AntitheticEstimate antithetic_estimator(std::span<const double> normal, std::span<const double> antithetic);

// Removes from the target the part explained by a control whose expectation is known. Fewer than three
// pairs, or a control without spread, give the whole target unchanged with beta and r_squared 0.
ControlVariateAdjustment control_variate_adjust(std::span<const double> target, std::span<const double> control,
                                                double expected_control);

}  // namespace ombrelix::stats
