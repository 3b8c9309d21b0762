#pragma once
// Statistics of returns relative to a benchmark. Paired quantities use the k = min(n, m) leading pairs and
// ignore the tail of the longer list; the means named "whole" below use the whole list. None of them fails.
#include <span>

namespace ombrelix::stats {

// Covariance / benchmark variance, both over the pairs; NaN when either is undefined or the variance zero.
double beta(std::span<const double> returns, std::span<const double> benchmark);
// Covariance / (deviation of b * deviation of a), all over the pairs; NaN when undefined.
double correlation(std::span<const double> a, std::span<const double> b);
// Whole mean of the returns minus whole mean of the benchmark; NaN when either is empty.
double excess_return(std::span<const double> returns, std::span<const double> benchmark);
// Standard deviation of the paired differences, not annualised; NaN for fewer than two pairs.
double tracking_error(std::span<const double> returns, std::span<const double> benchmark);
// Excess return / tracking error; NaN when the tracking error is 0 or NaN.
double information_ratio(std::span<const double> returns, std::span<const double> benchmark);
// (mean of the paired returns - rate) / beta; 0 when beta is under 1e-12 in size, NaN when it is NaN.
double treynor_ratio(std::span<const double> returns, std::span<const double> benchmark, double rfr);
// Mean return over mean benchmark return on the pairs where the benchmark rose; 0 when there are none.
double upside_capture(std::span<const double> returns, std::span<const double> benchmark);
// The same on the pairs where the benchmark fell.
double downside_capture(std::span<const double> returns, std::span<const double> benchmark);

}  // namespace ombrelix::stats
