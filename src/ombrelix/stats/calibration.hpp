#pragma once
// Fitting a geometric Brownian motion to a price series observed every `observe_interval` blocks, with
// descriptive statistics of the series. Never fails: degenerate series give NaN, 0 or 0.5 field by field.
#include <cstdint>
#include <span>
#include <vector>

namespace ombrelix::stats {

struct CalibrationParams {
    double drift_annual;        // mu = drift_per_obs * A + volatility_annual^2 / 2
    double volatility_annual;   // sigma = volatility_per_obs * sqrt(A)
    double drift_per_obs;       // mean log return
    double volatility_per_obs;  // sample deviation of the log returns
    double skewness;
    double kurtosis;  // excess
    double hurst_exponent;
    double jarque_bera;
    bool is_normal;  // jarque_bera < 5.991
    double last_price;
    double first_price;
    std::uint64_t num_observations;  // number of log returns
    double annualization_factor;     // A = blocks_per_year / observe_interval
    double historical_return_pct;
    double historical_max_dd_pct;
    double historical_sharpe;  // of the simple returns, annualised, risk-free rate 0
};

inline constexpr double default_blocks_per_year = 2628000.0;  // one block every 12 s for 365 days

// ln(p_i / p_(i-1)) for each pair of strictly positive prices; other pairs are skipped.
std::vector<double> log_returns(std::span<const double> prices);

// Rescaled-range estimate over window sizes 10, 20, 40, 80 and 160, clamped to [0, 1]; 0.5 (a random walk)
// when the series is too short or too flat to estimate.
double hurst_exponent(std::span<const double> returns);

// (K^2 / 4 + S^2) * n / 6; under 5.991 the sample passes for normal at 5 % significance.
double jarque_bera(std::uint64_t n, double skewness, double kurtosis);

CalibrationParams calibrate_gbm_params(std::span<const double> prices, std::uint64_t observe_interval,
                                       double blocks_per_year);

}  // namespace ombrelix::stats
