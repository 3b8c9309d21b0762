#pragma once
// The sums and moments every statistic of this library is built from. Sums run left to right from zero
// (no compensation), and variances are two-pass with the divisor n - 1, so results are reproducible to
// the last bit. Every deviation is taken from `mean`, which gives a sample of equal values no spread.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

namespace ombrelix::stats {

inline constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();

inline double sum(std::span<const double> x) {
    double total = 0.0;
    for (double v : x) total += v;
    return total;
}

// NaN for an empty list. A sample of equal values is its own mean: the float sum of twenty 0.01 over 20 is
// not 0.01, and deviations from it would give a constant sample a spread, a skewness and a finite Sharpe
// ratio. The test stops at the first differing value, so other samples pay for one comparison or two.
inline double mean(std::span<const double> x) {
    if (!x.empty() && std::ranges::all_of(x, [first = x[0]](double v) { return v == first; })) return x[0];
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

// The first k = min(len x, len y) elements of each list: a paired statistic ignores the tail of the longer
// list, so that every moment it combines is taken over the same pairs.
inline std::pair<std::span<const double>, std::span<const double>> common_pairs(std::span<const double> x,
                                                                                std::span<const double> y) {
    const std::size_t k = std::min(x.size(), y.size());
    return {x.first(k), y.first(k)};
}

// Sample covariance over the first k = min(len x, len y) pairs; NaN for fewer than two pairs.
inline double sample_covariance(std::span<const double> x, std::span<const double> y) {
    std::tie(x, y) = common_pairs(x, y);
    const std::size_t k = x.size();
    if (k < 2) return nan_value;
    const double mx = mean(x);
    const double my = mean(y);
    double total = 0.0;
    for (std::size_t i = 0; i < k; ++i) total += (x[i] - mx) * (y[i] - my);
    return total / static_cast<double>(k - 1);
}

// d when d < 0, else +0 (NaN included), and its mirror for d > 0. Branch-free: the sign of a return is
// unpredictable, and a mispredicted branch per element costs more than the whole sum.
inline double negative_part(double d) {
    const std::uint64_t keep = -static_cast<std::uint64_t>(d < 0.0);
    return std::bit_cast<double>(std::bit_cast<std::uint64_t>(d) & keep);
}
inline double positive_part(double d) {
    const std::uint64_t keep = -static_cast<std::uint64_t>(d > 0.0);
    return std::bit_cast<double>(std::bit_cast<std::uint64_t>(d) & keep);
}

// The elements that are neither NaN nor infinite, in order.
std::vector<double> finite_values(std::span<const double> x);

}  // namespace ombrelix::stats
