#pragma once
// Statistics of a price (or equity) path. None of them fails; drawdowns are positive fractions except the
// ulcer index, which is in percent.
#include <span>
#include <vector>

namespace ombrelix::stats {

// Simple returns of consecutive prices, skipping each pair whose first price is 0.
std::vector<double> returns(std::span<const double> prices);
// Largest fall from the running peak; 0 when empty or without a fall.
double max_drawdown(std::span<const double> prices);
// Fall of the last price from the highest one; 0 when empty or when the highest price is not positive.
double last_drawdown(std::span<const double> prices);
// Root mean square of the percent drawdowns over all prices; 0 when empty.
double ulcer_index(std::span<const double> prices);
// (mean return - rate) / (ulcer index / 100); 0 for fewer than two prices or an ulcer index under 1e-12.
double pain_ratio(std::span<const double> prices, double rfr);
// Total return over the maximum drawdown; 0 for one price or fewer, or a drawdown under 1e-12.
double recovery_factor(std::span<const double> prices);

}  // namespace ombrelix::stats
