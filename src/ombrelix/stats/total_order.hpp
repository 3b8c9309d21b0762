#pragma once
// Ordering of doubles in the IEEE total order: negative NaNs, minus infinity, negative numbers, minus zero,
// plus zero, positive numbers, plus infinity, positive NaNs. NaNs never stop a sort, and two values that
// compare equal are the same bits, so a stable and an unstable sort give identical results.
#include <cstddef>
#include <span>
#include <vector>

namespace ombrelix::stats {

// An ascending copy.
std::vector<double> sorted_copy(std::span<const double> x);

// The value at index j (below the length of x) of the ascending order.
double nth_smallest(std::span<const double> x, std::size_t j);

// The k smallest values, ascending (k at most the length of x); the rest of the order is not computed.
std::vector<double> smallest_sorted(std::span<const double> x, std::size_t k);

}  // namespace ombrelix::stats
