/*
 * Checks the Monte Carlo summaries: moments, intervals, quantiles, tail probabilities, running
 * diagnostics, moment matching, effective sample size, the normal quantile approximation with its
 * Cornish–Fisher adjustment, variance reduction and the full distribution summary. The expected
 * values use sample moments with n − 1 and the adjusted skewness and excess kurtosis. Degenerate
 * inputs such as empty, single or constant samples and non-finite entries fix when a field is NaN,
 * 0 or unchanged.
 */
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "ombrelix/stats/distribution_summary.hpp"
#include "ombrelix/stats/mc_stats.hpp"
#include "ombrelix/stats/normal_quantile.hpp"
#include "ombrelix/stats/shape_statistics.hpp"
#include "ombrelix/stats/variance_reduction.hpp"

namespace ombrelix::stats {
namespace {

using V = std::vector<double>;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

TEST(McStats, MomentsAndIntervals) {
    EXPECT_TRUE(std::isnan(mc_mean(V{})));
    EXPECT_TRUE(std::isnan(sample_std(V{1})));
    EXPECT_EQ(standard_error(V{1, 1, 1}), 0.0);
    // The sample deviation of {1, 2, 3} is 1, so the standard error is 1/sqrt(3).
    EXPECT_DOUBLE_EQ(standard_error(V{1, 2, 3}), 1.0 / std::sqrt(3.0));
    const ConfidenceInterval single = confidence_interval_95(V{1});
    EXPECT_TRUE(std::isnan(single.lower) && std::isnan(single.upper));
    const ConfidenceInterval ci = confidence_interval_95(V{1, 2, 3});
    // The interval uses the fixed 1.96, not normal_quantile(0.975), whose approximation is checked
    // further down to give 1.96039….
    EXPECT_DOUBLE_EQ(ci.lower, 2.0 - 1.96 / std::sqrt(3.0));
    EXPECT_DOUBLE_EQ(ci.upper, 2.0 + 1.96 / std::sqrt(3.0));
}

TEST(McStats, Shape) {
    // Skewness needs three values and kurtosis four; constant samples, below, are NaN too.
    EXPECT_TRUE(std::isnan(skewness(V{1, 2})));
    EXPECT_TRUE(std::isnan(kurtosis(V{1, 2, 3})));
    EXPECT_TRUE(std::isnan(skewness(V{2, 2, 2, 2})));
    EXPECT_TRUE(std::isnan(kurtosis(V{2, 2, 2, 2})));
    EXPECT_EQ(skewness(V{1, 2, 3}), 0.0);
    // Values from the closed forms with n = 5 and the sample {0, 0, 0, 0, 5}.
    const V x = {0, 0, 0, 0, 5};
    const double s = std::sqrt(5.0);  // SS2 = 20, variance 5
    // Deviations from the mean 1 are −1 four times and 4, so their cubes sum to 60; n/((n − 1)(n −
    // 2)) = 5/12.
    EXPECT_DOUBLE_EQ(skewness(x), (4 * -1.0 + 64.0) * 5 / (s * s * s * 12));
    // Fourth powers sum to 260, scaled by n(n + 1)/((n − 1)(n − 2)(n − 3)) = 30/24 over s⁴ = 25,
    // minus 3(n − 1)²/((n − 2)(n − 3)) = 8, which gives excess kurtosis.
    EXPECT_NEAR(kurtosis(x), 260.0 * 30 / (25.0 * 24) - 3.0 * 16 / 6, 1e-12);
}

TEST(McStats, Quantile) {
    // The linear position 0.5 × 3 = 1.5 lies between 2 and 3.
    EXPECT_EQ(quantile(V{1, 2, 3, 4}, 0.5), 2.5);
    EXPECT_EQ(quantile(V{5}, 0.3), 5.0);
    EXPECT_EQ(quantile(V{3, 1, 2}, 1.0), 2.0);
    // A p outside [0, 1], or NaN, gives NaN.
    for (double p : {-0.1, 1.1, nan}) EXPECT_TRUE(std::isnan(quantile(V{1, 2}, p)));
    EXPECT_TRUE(std::isnan(quantile(V{}, 0.5)));
}

TEST(McStats, TailProbabilities) {
    // Both comparisons are strict: only 3 is above 2 and only 1 is below it.
    EXPECT_DOUBLE_EQ(prob_above(V{1, 2, 3}, 2), 1.0 / 3);
    EXPECT_DOUBLE_EQ(prob_below(V{1, 2, 3}, 2), 1.0 / 3);
    EXPECT_EQ(prob_above(V{1, 2, 3}, nan), 0.0);
    // NaN values fail every comparison but still count in the denominator.
    EXPECT_EQ(prob_below(V{nan, nan}, 5), 0.0);
    EXPECT_TRUE(std::isnan(prob_above(V{}, 0)));
}

TEST(McStats, ConvergenceDiagnostics) {
    EXPECT_TRUE(running_mean(V{}).empty());
    EXPECT_EQ(running_mean(V{1, 3, 5}), (V{1, 2, 3}));
    const V se = running_stderr(V{1, 3});
    ASSERT_EQ(se.size(), 2u);
    EXPECT_TRUE(std::isnan(se[0]));
    // The sample deviation of {1, 3} is sqrt(2), over sqrt(2) for two draws.
    EXPECT_DOUBLE_EQ(se[1], std::sqrt(2.0) / std::sqrt(2.0));
    EXPECT_TRUE(running_stderr(V{}).empty());
}

TEST(McStats, MomentMatch) {
    EXPECT_EQ(moment_match(V{3}, 0, 1), (V{3}));
    // A constant sample has no spread to rescale, so every value becomes the target mean.
    EXPECT_EQ(moment_match(V{2, 2, 2}, 5, 1), (V{5, 5, 5}));
    // {1, 3} standardizes to ±1/sqrt(2); a negative target deviation flips the signs.
    EXPECT_EQ(moment_match(V{1, 3}, 0, 1), (V{-1 / std::sqrt(2.0), 1 / std::sqrt(2.0)}));
    EXPECT_EQ(moment_match(V{1, 3}, 0, -1), (V{1 / std::sqrt(2.0), -1 / std::sqrt(2.0)}));
}

TEST(McStats, EffectiveSampleSize) {
    EXPECT_EQ(effective_sample_size(V{1, 100, -7}), 3.0);
    EXPECT_EQ(effective_sample_size(V{4, 4, 4, 4, 4}), 5.0);
    V alternating(100), trending(1000);
    for (int i = 0; i < 100; ++i) alternating[i] = i % 2 ? 1.0 : -1.0;
    for (int i = 0; i < 1000; ++i) trending[i] = i;
    // Alternating values are negatively autocorrelated, and the effective size, 200, exceeds the
    // count.
    EXPECT_EQ(effective_sample_size(alternating), 200.0);
    EXPECT_NEAR(effective_sample_size(trending), 1000.0 / 3.0, 2.0);
}

TEST(NormalQuantile, AbramowitzStegun) {
    // Inputs at or below 0 map to −inf, 1 maps to +inf and NaN stays NaN.
    EXPECT_EQ(normal_quantile(0.5), 0.0);
    EXPECT_EQ(normal_quantile(0.0), -inf);
    EXPECT_EQ(normal_quantile(-1.0), -inf);
    EXPECT_EQ(normal_quantile(1.0), inf);
    EXPECT_TRUE(std::isnan(normal_quantile(nan)));
    EXPECT_EQ(normal_quantile(0.975), 1.9603949169253396);  // the approximation, not 1.959964
    EXPECT_NEAR(normal_quantile(0.025), -normal_quantile(0.975), 1e-12);
}

TEST(NormalQuantile, CornishFisher) {
    EXPECT_EQ(cornish_fisher_z(1.3, 0.0, 0.0), 1.3);
    const double z = -1.645;
    // The Cornish–Fisher terms with skew 0.5 and excess kurtosis 1: (z² − 1)S/6, (z³ − 3z)K/24 and
    // −(2z³ − 5z)S²/36.
    EXPECT_DOUBLE_EQ(cornish_fisher_z(z, 0.5, 1.0),
                     z + (z * z - 1) * 0.5 / 6 + (z * z * z - 3 * z) / 24 - (2 * z * z * z - 5 * z) * 0.25 / 36);
    // 1 - 0.95 is 0.050000000000000044 in binary, which moves the last digits.
    EXPECT_EQ(cornish_fisher_var(0.95, 0.0, 1.0, 0.0, 0.0), 1.645211440143815);
}

TEST(VarianceReduction, Antithetic) {
    // An empty list gives no averages and a 0% reduction.
    const AntitheticEstimate empty = antithetic_estimator(V{}, V{1});
    EXPECT_TRUE(empty.averaged_values.empty());
    EXPECT_EQ(empty.variance_reduction_pct, 0.0);
    // Only the common pairs are averaged: (1+5)/2, (2+4)/2, (3+3)/2.
    EXPECT_EQ(antithetic_estimator(V{1, 2, 3, 4, 5}, V{5, 4, 3}).averaged_values, (V{3, 3, 3}));
    // Mirrored lists average to a constant, a 100% reduction; identical lists or a single pair
    // give 0.
    EXPECT_EQ(antithetic_estimator(V{1, 2, 3, 4, 5}, V{5, 4, 3, 2, 1}).variance_reduction_pct, 100.0);
    EXPECT_EQ(antithetic_estimator(V{1, 2, 3}, V{1, 2, 3}).variance_reduction_pct, 0.0);
    EXPECT_EQ(antithetic_estimator(V{1}, V{-1}).variance_reduction_pct, 0.0);
}

TEST(VarianceReduction, ControlVariate) {
    // With a control list shorter than the values, the values come back unchanged, with beta and
    // r² at 0.
    const ControlVariateAdjustment short_lists = control_variate_adjust(V{1, 2, 3}, V{1, 2}, 0.0);
    EXPECT_EQ(short_lists.adjusted_values, (V{1, 2, 3}));
    EXPECT_EQ(short_lists.beta, 0.0);
    EXPECT_EQ(short_lists.r_squared, 0.0);
    EXPECT_EQ(control_variate_adjust(V{1, 2, 3, 4}, V{7, 7, 7}, 0.0).adjusted_values, (V{1, 2, 3, 4}));

    // A longer control is cut to four pairs; with y = x the beta is 1, and y − (x − 3) = 3 for
    // each value.
    const ControlVariateAdjustment same = control_variate_adjust(V{1, 5, 2, 8}, V{1, 5, 2, 8, 9}, 3.0);
    EXPECT_EQ(same.adjusted_values, (V{3, 3, 3, 3}));
    EXPECT_EQ(same.beta, 1.0);
    EXPECT_EQ(same.r_squared, 1.0);
}

TEST(DistributionSummary, DegenerateSamples) {
    // Non-finite values are dropped first; with none left, count is 0 and the fields are NaN.
    const DistributionSummary none = distribution_summary(V{nan, inf});
    EXPECT_EQ(none.count, 0u);
    EXPECT_TRUE(std::isnan(none.min) && std::isnan(none.p50) && std::isnan(none.cv) && std::isnan(none.mad));

    // One finite value gives 0 spread for iqr and mad, while moments that need more values, and
    // cv, are NaN.
    const DistributionSummary one = distribution_summary(V{7, -inf});
    EXPECT_EQ(one.count, 1u);
    EXPECT_EQ(one.min, 7.0);
    EXPECT_EQ(one.p99, 7.0);
    EXPECT_EQ(one.mean, 7.0);
    EXPECT_EQ(one.iqr, 0.0);
    EXPECT_EQ(one.mad, 0.0);
    EXPECT_TRUE(std::isnan(one.std) && std::isnan(one.skewness) && std::isnan(one.kurtosis) && std::isnan(one.cv));
}

TEST(DistributionSummary, KeepsFiniteValues) {
    const DistributionSummary s = distribution_summary(V{1, nan, 3});
    EXPECT_EQ(s.count, 2u);
    // Linear percentiles of {1, 3}: p25 = 1.5 and p75 = 2.5, so iqr is 1; the absolute deviations
    // from 2 are both 1.
    EXPECT_EQ(s.p50, 2.0);
    EXPECT_EQ(s.iqr, 1.0);
    EXPECT_EQ(s.mad, 1.0);
    EXPECT_DOUBLE_EQ(s.std, std::sqrt(2.0));
    EXPECT_DOUBLE_EQ(s.cv, std::sqrt(2.0) / 2.0);
    EXPECT_TRUE(std::isnan(s.skewness));
    // A zero mean leaves cv undefined.
    EXPECT_TRUE(std::isnan(distribution_summary(V{-1, 1}).cv));
}

TEST(DistributionSummary, Percentiles) {
    V x(101);
    // The values arrive in descending order, so the summary has to sort them.
    for (int i = 0; i <= 100; ++i) x[i] = 100 - i;
    const DistributionSummary s = distribution_summary(x);
    EXPECT_EQ(s.min, 0.0);
    EXPECT_EQ(s.p01, 1.0);
    EXPECT_EQ(s.p05, 5.0);
    EXPECT_EQ(s.p25, 25.0);
    EXPECT_EQ(s.p99, 99.0);
    EXPECT_EQ(s.max, 100.0);
    EXPECT_EQ(s.mean, 50.0);
    // The deviations |k − 50| over 0..100 have 25 as their middle value.
    EXPECT_EQ(s.mad, 25.0);
    EXPECT_NEAR(s.skewness, 0.0, 1e-12);
}

}  // namespace
}  // namespace ombrelix::stats
