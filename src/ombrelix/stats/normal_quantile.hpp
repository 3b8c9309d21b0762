#pragma once
// The standard normal quantile by the rational approximation 26.2.23 of Abramowitz and Stegun (absolute
// error under 4.5e-4: 0.975 gives 1.96039..., not 1.95996...), and the Cornish-Fisher adjustment of a
// normal quantile for skewness and excess kurtosis.
namespace ombrelix::stats {

// -inf for p <= 0, +inf for p >= 1, 0 within 1e-15 of 0.5, NaN for NaN.
double normal_quantile(double p);

double cornish_fisher_z(double z_normal, double skewness, double kurtosis);

// Value at risk of a distribution with the given moments, as a positive loss: -(mean + std * z) where z is
// the Cornish-Fisher adjusted quantile at 1 - confidence.
double cornish_fisher_var(double confidence, double mean, double std, double skewness, double kurtosis);

}  // namespace ombrelix::stats
