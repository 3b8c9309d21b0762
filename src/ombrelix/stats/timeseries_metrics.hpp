#pragma once
// Rolling performance metrics over a regularly sampled series: one output point per window of `window`
// duration sliding by one sample, stamped with the window's last timestamp. Unlike the list statistics they
// are annualised (a year is 365 days of 86,400 s) from the sampling and the window duration.
//
// Every metric but the annualised return first validates its input and checks that it declares exactly
// `sampling` ("Incompatible sampling" otherwise). A zero window gives NaN at every timestamp of the series
// read; a window longer than the series gives an empty series.
#include "ombrelix/base/result.hpp"
#include "ombrelix/stats/return_series.hpp"
#include "ombrelix/stats/timeseries.hpp"

namespace ombrelix::stats {

inline constexpr double seconds_per_year = 31'536'000.0;

using TimeseriesResult = Result<Timeseries, TimeseriesError>;

// (product of (1 + r))^(1 / T) - 1 per window, T the window in years. Callers have checked the input.
TimeseriesResult timeseries_annualized_return(const ReturnSeries& input, Duration sampling, Duration window);
// Sample deviation of the returns / sqrt(sample length in years); NaN for one-sample windows.
TimeseriesResult timeseries_volatility(const ReturnSeries& input, Duration sampling, Duration window);
// Deepest fall below the running peak, as a fraction <= 0; 0 for one-sample windows.
TimeseriesResult timeseries_max_drawdown(const Timeseries& prices, Duration sampling, Duration window);
// (annualised return - rate) / annualised volatility.
TimeseriesResult timeseries_sharpe_ratio(const ReturnSeries& input, Duration sampling, Duration window,
                                         double risk_free_rate);
// (annualised return - rate) / annualised downside deviation; 0 when there is no shortfall.
TimeseriesResult timeseries_sortino_ratio(const ReturnSeries& input, Duration sampling, Duration window,
                                          double risk_free_rate);
// (annualised return - rate) / -(maximum drawdown of the prices ending at the same timestamp).
TimeseriesResult timeseries_calmar_ratio(const Timeseries& prices, Duration sampling, Duration window,
                                         double risk_free_rate);

}  // namespace ombrelix::stats
