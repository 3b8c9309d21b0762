#pragma once
// Statistics for judging Monte-Carlo output: moments, quantiles, tail probabilities, convergence
// diagnostics and sample transformation. Pure functions that never fail: degenerate input gives NaN,
// an empty list or the fallback documented per function.
#include <span>
#include <vector>

namespace ombrelix::stats {

struct ConfidenceInterval {
    double lower;
    double upper;
};

// Mean; NaN when empty.
double mc_mean(std::span<const double> values);
// Bessel-corrected standard deviation; NaN for fewer than two values.
double sample_std(std::span<const double> values);
// Standard error of the mean, sqrt(SS2 / (n - 1)) / sqrt(n); NaN for fewer than two values.
double standard_error(std::span<const double> values);
// mean -/+ 1.96 standard errors; both NaN for fewer than two values.
ConfidenceInterval confidence_interval_95(std::span<const double> values);

// Linear interpolation between the two closest ranks of an ascending list (not checked); NaN when empty
// or when p is NaN or outside [0, 1].
double quantile(std::span<const double> sorted, double p);

// Share of values strictly above / below the threshold; NaN when empty.
double prob_above(std::span<const double> values, double threshold);
double prob_below(std::span<const double> values, double threshold);

// Mean of every prefix.
std::vector<double> running_mean(std::span<const double> values);
// Standard error of every prefix, each recomputed from scratch; the first is NaN.
std::vector<double> running_stderr(std::span<const double> values);

// The values shifted and scaled to the target mean and deviation; a copy for one value or fewer, and
// n copies of the target mean when the sample has no spread.
std::vector<double> moment_match(std::span<const double> values, double target_mean, double target_std);

// Sample size corrected for lag-1 autocorrelation, in [1, 2n]; n itself below four values or without spread.
double effective_sample_size(std::span<const double> values);

}  // namespace ombrelix::stats
