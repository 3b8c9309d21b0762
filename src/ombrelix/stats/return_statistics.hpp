#pragma once
// Statistics of a list of per-period returns. None of them fails: empty or degenerate input yields NaN
// or 0 as documented per function. Rates and thresholds are per period and used as given.
#include <span>

namespace ombrelix::stats {

// Arithmetic mean; NaN when empty.
double mean_return(std::span<const double> returns);
// Sample standard deviation, not annualised; NaN for fewer than two returns.
double volatility(std::span<const double> returns);
// Geometric compounding: (product of (1 + r))^(P / n) - 1; NaN when empty.
double annualized_return(std::span<const double> returns, double periods_per_year);
// Share of returns above zero; 0 when empty.
double win_rate(std::span<const double> returns);
// Sum of gains over sum of absolute losses; 0 when empty or when losses are under 1e-12.
double profit_factor(std::span<const double> returns);
// Gains above the threshold over shortfalls below it; 0 when empty or when shortfalls are under 1e-12.
double omega_ratio(std::span<const double> returns, double threshold);
// (mean - rate) / standard deviation; NaN for fewer than two returns or a variance that is not positive.
double sharpe_ratio(std::span<const double> returns, double risk_free_rate);
// (mean - rate) / downside deviation, whose squared shortfalls are averaged over all n returns;
// NaN when empty or when the downside deviation is under 1e-12.
double sortino_ratio(std::span<const double> returns, double risk_free_rate);
// Annualised return over the maximum drawdown of the equity curve that starts at 100; NaN when empty or
// when the curve never falls.
double calmar_ratio(std::span<const double> returns, double periods_per_year);
// Historical value at risk: minus the return at index min(floor(n (1 - c)), n - 1) of the ascending order.
double value_at_risk(std::span<const double> returns, double confidence);
// Expected shortfall: minus the mean of the k = min(max(floor(n (1 - c)), 1), n) smallest returns.
double cvar(std::span<const double> returns, double confidence);

}  // namespace ombrelix::stats
