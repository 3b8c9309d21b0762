#pragma once
// The sums and moments every statistic of this library is built from. Sums run left to right from zero
// (no compensation), and variances are two-pass with the divisor n - 1, so results are reproducible to
// the last bit.
#include <algorithm>
#include <cstddef>
#include <limits>
#include <span>
#include <vector>

namespace ombrelix::stats {

inline constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();

inline double sum(std::span<const double> x) {
    double total = 0.0;
    for (double v : x) total += v;
    return total;
}

// NaN for an empty list.
inline double mean(std::span<const double> x) {
    return sum(x) / static_cast<double>(x.size());
}

// Sum of squared deviations from `centre`.
inline double sum_squared_deviations(std::span<const double> x, double centre) {
    double total = 0.0;
    for (double v : x) {
        const double d = v - centre;
        total += d * d;
    }
    return total;
}

// Two-pass sample variance; NaN for fewer than two values.
inline double sample_variance(std::span<const double> x) {
    if (x.size() < 2) return nan_value;
    return sum_squared_deviations(x, mean(x)) / static_cast<double>(x.size() - 1);
}

// Sample covariance over the first k = min(len x, len y) pairs; NaN for fewer than two pairs.
inline double sample_covariance(std::span<const double> x, std::span<const double> y) {
    const std::size_t k = std::min(x.size(), y.size());
    if (k < 2) return nan_value;
    x = x.first(k);
    y = y.first(k);
    const double mx = mean(x);
    const double my = mean(y);
    double total = 0.0;
    for (std::size_t i = 0; i < k; ++i) total += (x[i] - mx) * (y[i] - my);
    return total / static_cast<double>(k - 1);
}

// The elements that are neither NaN nor infinite, in order.
std::vector<double> finite_values(std::span<const double> x);

}  // namespace ombrelix::stats
