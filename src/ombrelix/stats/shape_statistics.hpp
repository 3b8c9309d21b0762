#pragma once
// Shape of a sample: bias-corrected skewness and excess kurtosis (a normal sample gives values near 0).
#include <span>

namespace ombrelix::stats {

// Adjusted Fisher-Pearson skewness; NaN for fewer than three values or a variance that is not positive.
double skewness(std::span<const double> values);
// Bias-corrected excess kurtosis; NaN for fewer than four values or a variance that is not positive.
double kurtosis(std::span<const double> values);

}  // namespace ombrelix::stats
