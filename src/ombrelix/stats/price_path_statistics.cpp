/*
 * Computes drawdown-based and return-based statistics of a price path. max_drawdown delegates to
 * MaxDrawdownTracker, and pain_ratio combines ulcer_index with the mean of returns.
 * recovery_factor divides the total return by max_drawdown.
 */
#include "ombrelix/stats/price_path_statistics.hpp"

#include <cmath>
#include <limits>

#include "ombrelix/stats/max_drawdown_tracker.hpp"
#include "ombrelix/stats/sample_moments.hpp"

namespace ombrelix::stats {

namespace {

constexpr double guard = 1e-12;

}  // namespace

std::vector<double> returns(std::span<const double> prices) {
    std::vector<double> out;
    if (prices.size() < 2) return out;
    out.reserve(prices.size() - 1);
    for (std::size_t i = 0; i + 1 < prices.size(); ++i) {
        // A zero price has no return; a NaN one is kept and makes its return NaN.
        if (prices[i] == 0.0) continue;
        out.push_back((prices[i + 1] - prices[i]) / prices[i]);
    }
    return out;
}

double max_drawdown(std::span<const double> prices) {
    MaxDrawdownTracker drawdown;
    for (double p : prices) drawdown.add(p);
    return drawdown.value();
}

double last_drawdown(std::span<const double> prices) {
    if (prices.empty()) return 0.0;
    double highest = -std::numeric_limits<double>::infinity();
    for (double p : prices) {
        if (p > highest) highest = p;
    }
    if (highest <= 0.0) return 0.0;
    // Uses the overall highest price rather than a running peak, so only the fall at the end
    // counts.
    return (highest - prices.back()) / highest;
}

double ulcer_index(std::span<const double> prices) {
    if (prices.empty()) return 0.0;
    double peak = -std::numeric_limits<double>::infinity();
    double squares = 0.0;
    for (double p : prices) {
        if (p > peak) peak = p;
        // Percent drawdowns are 0 or negative, and squaring them removes the sign; {100, 80, 100}
        // gives 0, -20 and 0, so the index is sqrt(400 / 3) ≈ 11.55.
        const double percent = peak > 0.0 ? 100.0 * (p - peak) / peak : 0.0;
        squares += percent * percent;
    }
    return std::sqrt(squares / static_cast<double>(prices.size()));
}

double pain_ratio(std::span<const double> prices, double rfr) {
    if (prices.size() < 2) return 0.0;
    const double ulcer = ulcer_index(prices);
    if (std::fabs(ulcer) < guard) return 0.0;
    const double mean_return = mean(returns(prices));
    if (std::isnan(mean_return)) return nan_value;
    // Dividing by ulcer / 100 turns the percent index back into a fraction, matching the units of
    // the returns.
    return (mean_return - rfr) / (ulcer / 100.0);
}

double recovery_factor(std::span<const double> prices) {
    if (prices.size() <= 1) return 0.0;
    const double drawdown = max_drawdown(prices);
    if (std::fabs(drawdown) < guard) return 0.0;
    // For {100, 80, 120}, a total return of 0.2 over a maximum drawdown of 0.2 gives 1.
    return (prices.back() / prices.front() - 1.0) / drawdown;
}

}  // namespace ombrelix::stats
