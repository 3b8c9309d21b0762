/*
 * Calibrates a white-noise process by laying the prices on a daily time grid and treating that
 * series as returns. It takes the first value of its rolling volatility as vol, and uses the first
 * price for both s0 and mean. Errors from the series routines are turned into MetricsError.
 */
#include "ombrelix/simulator/spot/wgn_calibration.hpp"

#include <chrono>
#include <vector>

#include "ombrelix/stats/timeseries_metrics.hpp"

namespace ombrelix::simulator {
namespace {

using Days = std::chrono::duration<std::int64_t, std::ratio<86400>>;

// The prices one day apart from the synthetic chain's first block time.
Result<stats::Timeseries, stats::TimeseriesError> daily_series(std::span<const double> prices) {
    // The grid starts at a fixed epoch second, and price i sits i days later. For example, three
    // prices sit at start, start + 1 day and start + 2 days.
    const stats::Timestamp start{std::chrono::seconds(1438269973)};
    std::vector<stats::Timestamp> times;
    times.reserve(prices.size());
    for (std::size_t i = 0; i < prices.size(); ++i) times.push_back(start + Days(static_cast<std::int64_t>(i)));
    return stats::Timeseries::create(std::move(times), std::vector<double>(prices.begin(), prices.end()), Days(1));
}

ProcessError metrics_error(const stats::TimeseriesError& e) { return ProcessError::MetricsError{Error(e.text())}; }

}  // namespace

Result<WGNProcessConfigCalibrated, ProcessError> calibrate_wgn_process(core::TokenSymbolPair pair,
                                                                       std::span<const double> prices) {
    const ProcessError no_volatility = ProcessError::CalibrationError{"no volatility computed"};
    if (prices.size() < 3) return err(no_volatility);
    auto series = daily_series(prices);
    if (!series.ok()) return err(metrics_error(series.error()));
    // The prices themselves are the deviation's input, as returns would be.
    const stats::ReturnsTimeseries as_returns{*series};
    auto volatility =
        stats::timeseries_volatility(as_returns, Days(1), Days(static_cast<std::int64_t>(prices.size() - 1)));
    if (!volatility.ok()) return err(metrics_error(volatility.error()));
    // No window value at all is reported as the calibration error, not as a metrics error.
    if (volatility->is_empty()) return err(no_volatility);
    // Only the first window's value is used; any later windows are ignored.
    return WGNProcessConfigCalibrated{std::move(pair), prices[0], prices[0], volatility->values()[0]};
}

}  // namespace ombrelix::simulator
