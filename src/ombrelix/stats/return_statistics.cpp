/*
 * Computes statistics over plain spans of per-period returns, with no validation. Annualised
 * return and the Calmar ratio share the compounding helpers. Value at risk and CVaR share
 * tail_count to choose how many of the lowest returns to use. Mean and variance come from
 * sample_moments, so a list of equal values has exactly zero spread.
 */
#include "ombrelix/stats/return_statistics.hpp"

#include <cmath>
#include <cstddef>

#include "ombrelix/stats/max_drawdown_tracker.hpp"
#include "ombrelix/stats/sample_moments.hpp"
#include "ombrelix/stats/total_order.hpp"

namespace ombrelix::stats {

namespace {

// Denominators below this are treated as zero, so a ratio returns its fallback instead of
// exploding.
constexpr double guard = 1e-12;

double compounded_growth(std::span<const double> returns) {
    double product = 1.0;
    for (double r : returns) product *= 1.0 + r;
    return product;
}

// Returns 0.1 and -0.05 with 12 periods per year give growth 1.045, raised to 12/2 = 6, which is
// about 1.302, so about 0.302.
double annualized_from_growth(double growth, double periods_per_year, std::size_t n) {
    return std::pow(growth, periods_per_year / static_cast<double>(n)) - 1.0;
}

// floor(n * (1 - c)) as an index: a negative or NaN product gives 0, one past the range the largest index.
std::size_t tail_count(std::size_t n, double confidence) {
    // For n = 100 and c = 0.95, 100 * (1 - 0.95) floors to 5. At c = 1 the product is 0, and for c
    // > 1 it is negative; both give 0.
    const double product = std::floor(static_cast<double>(n) * (1.0 - confidence));
    if (!(product > 0.0)) return 0;
    if (product >= 18446744073709551616.0) return static_cast<std::size_t>(-1);
    return static_cast<std::size_t>(product);
}

}  // namespace

double mean_return(std::span<const double> returns) { return mean(returns); }

double volatility(std::span<const double> returns) { return std::sqrt(sample_variance(returns)); }

double annualized_return(std::span<const double> returns, double periods_per_year) {
    if (returns.empty()) return nan_value;
    return annualized_from_growth(compounded_growth(returns), periods_per_year, returns.size());
}

double win_rate(std::span<const double> returns) {
    if (returns.empty()) return 0.0;
    std::size_t wins = 0;
    // A NaN return does not count as a win but still counts toward the denominator.
    for (double r : returns) wins += r > 0.0 ? 1 : 0;
    return static_cast<double>(wins) / static_cast<double>(returns.size());
}

double profit_factor(std::span<const double> returns) {
    if (returns.empty()) return 0.0;
    double gains = 0.0;
    double losses = 0.0;
    for (double r : returns) {
        if (r > 0.0) gains += r;
        if (r < 0.0) losses += std::fabs(r);
    }
    // Returns with no losses at all yield 0, not infinity.
    if (losses < guard) return 0.0;
    return gains / losses;
}

double omega_ratio(std::span<const double> returns, double threshold) {
    if (returns.empty()) return 0.0;
    double gains = 0.0;
    double shortfalls = 0.0;
    for (double r : returns) {
        // A NaN difference is clipped to 0, like a difference on the wrong side.
        gains += positive_part(r - threshold);
        shortfalls += positive_part(threshold - r);
    }
    if (std::fabs(shortfalls) < guard) return 0.0;
    return gains / shortfalls;
}

double sharpe_ratio(std::span<const double> returns, double risk_free_rate) {
    if (returns.size() < 2) return nan_value;
    const double variance = sample_variance(returns);
    // A constant sample has a variance of exactly 0, and NaN inputs give a NaN variance; both
    // return NaN here.
    if (!(variance > 0.0)) return nan_value;
    return (mean(returns) - risk_free_rate) / std::sqrt(variance);
}

double sortino_ratio(std::span<const double> returns, double risk_free_rate) {
    if (returns.empty()) return nan_value;
    double squared_shortfalls = 0.0;
    for (double r : returns) {
        const double shortfall = negative_part(r - risk_free_rate);
        squared_shortfalls += shortfall * shortfall;
    }
    // Returns 0.02 and -0.01 at rate 0 give sqrt(0.0001 / 2), about 0.00707, so the ratio is 0.005
    // / 0.00707, about 0.707.
    const double downside = std::sqrt(squared_shortfalls / static_cast<double>(returns.size()));
    if (downside < guard) return nan_value;
    return (mean(returns) - risk_free_rate) / downside;
}

double calmar_ratio(std::span<const double> returns, double periods_per_year) {
    if (returns.empty()) return nan_value;
    const double annual = annualized_from_growth(compounded_growth(returns), periods_per_year, returns.size());
    MaxDrawdownTracker drawdown;
    double equity = 100.0;
    // The starting level 100 is recorded before any return, so a loss in the first period already
    // counts as a drawdown.
    drawdown.add(equity);
    for (double r : returns) {
        equity *= 1.0 + r;
        drawdown.add(equity);
    }
    const double m = drawdown.value();
    if (m == 0.0 || std::isnan(m)) return nan_value;
    return annual / m;
}

double value_at_risk(std::span<const double> returns, double confidence) {
    const std::size_t n = returns.size();
    if (n == 0) return nan_value;
    // The cap keeps the index in range when c = 0: floor(n) = n becomes n - 1, which is the
    // largest return.
    const std::size_t j = std::min(tail_count(n, confidence), n - 1);
    return -nth_smallest(returns, j);
}

double cvar(std::span<const double> returns, double confidence) {
    const std::size_t n = returns.size();
    if (n == 0) return nan_value;
    // At least one return is always averaged; at c = 1 this is the single smallest return.
    const std::size_t k = std::min(std::max<std::size_t>(tail_count(n, confidence), 1), n);
    const std::vector<double> tail = smallest_sorted(returns, k);
    return -(sum(tail) / static_cast<double>(k));
}

}  // namespace ombrelix::stats
