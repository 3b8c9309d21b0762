/*
 * Computes rolling annualised metrics over return or price series. Each public function checks its
 * input where needed, builds a window plan with rolling_windows and hands it to roll or
 * roll_against_annualized. Those helpers walk the windows in order and push one value per window,
 * stamped with the window's last timestamp. Sharpe, Sortino and Calmar first compute the
 * annualised-return series and pair its points with the windows by index. The plan's output series
 * is moved into the result, so each plan serves one walk.
 */
#include "ombrelix/stats/timeseries_metrics.hpp"

#include <cmath>

#include "ombrelix/stats/rolling_windows.hpp"
#include "ombrelix/stats/sample_moments.hpp"

namespace ombrelix::stats {

namespace {

// Whole seconds over a 365-day year. The sub-second part is dropped, so a daily sampling of 86,400
// s gives 1/365.
double years(Duration d) { return static_cast<double>(whole_seconds(d)) / seconds_per_year; }

double window_deviation(std::span<const double> x) { return std::sqrt(sample_variance(x)); }

// Pushes value_of(i, window values) for every window of the plan's length over `read`.
template <class ValueOf>
TimeseriesResult roll(const Timeseries& read, RollingWindows plan, ValueOf value_of) {
    // A zero-length plan returns its output as rolling_windows built it, without asking the series
    // for any window.
    if (plan.window_len == 0) return std::move(plan.output);
    const std::size_t count = read.window_count(plan.window_len);
    for (std::size_t i = 0; i < count; ++i) {
        const TimeseriesWindow w = read.window(i, plan.window_len);
        plan.output.push(w.last_timestamp(), value_of(i, w.values));
    }
    return std::move(plan.output);
}

// A validation error is returned before the sampling check runs.
Result<void, TimeseriesError> check_input(const Timeseries& series, Duration sampling) {
    OMBRELIX_TRY(series.validate());
    return check_sampling(series, sampling);
}

// Pairs window i of the returns with point i of the annualised returns A, up to the shorter of the two.
template <class RatioOf>
TimeseriesResult roll_against_annualized(const Timeseries& returns, RollingWindows plan, const Timeseries& annual,
                                         RatioOf ratio_of) {
    if (plan.window_len == 0) return std::move(plan.output);
    // Taking the minimum keeps annual.values()[i] in range when the annual series has fewer points
    // than there are windows.
    const std::size_t count = std::min(returns.window_count(plan.window_len), annual.len());
    for (std::size_t i = 0; i < count; ++i) {
        const TimeseriesWindow w = returns.window(i, plan.window_len);
        plan.output.push(w.last_timestamp(), ratio_of(annual.values()[i], w.values));
    }
    return std::move(plan.output);
}

}  // namespace

TimeseriesResult timeseries_annualized_return(const ReturnSeries& input, Duration sampling, Duration window) {
    const LentOrOwnedSeries returns = OMBRELIX_TRY(input.to_returns());
    auto plan = OMBRELIX_TRY(rolling_windows(returns.get(), sampling, window));
    // Growth over a window of T years is raised to 1/T. A 73-day window is 0.2 years, so a window
    // growth of 1.02 becomes 1.02^5 - 1, about 10.4%.
    const double exponent = 1.0 / years(window);
    return roll(returns.get(), std::move(plan), [&](std::size_t, std::span<const double> x) {
        double growth = 1.0;
        for (double r : x) growth *= 1.0 + r;
        return std::pow(growth, exponent) - 1.0;
    });
}

TimeseriesResult timeseries_volatility(const ReturnSeries& input, Duration sampling, Duration window) {
    OMBRELIX_TRY(check_input(input.series(), sampling));
    const LentOrOwnedSeries returns = OMBRELIX_TRY(input.to_returns());
    auto plan = OMBRELIX_TRY(rolling_windows(returns.get(), sampling, window));
    // For daily samples this is sqrt(1/365), so dividing by it multiplies the per-sample deviation
    // by about 19.1.
    const double sample_years_root = std::sqrt(years(sampling));
    return roll(returns.get(), std::move(plan), [&](std::size_t, std::span<const double> x) {
        // A one-sample window is answered with NaN before any deviation is computed.
        if (x.size() == 1) return nan_value;
        return window_deviation(x) / sample_years_root;
    });
}

TimeseriesResult timeseries_max_drawdown(const Timeseries& prices, Duration sampling, Duration window) {
    OMBRELIX_TRY(check_input(prices, sampling));
    auto plan = OMBRELIX_TRY(rolling_windows(prices, sampling, window));
    return roll(prices, std::move(plan), [](std::size_t, std::span<const double> x) {
        // A single price has no fall to measure, so its drawdown is 0.
        if (x.size() == 1) return 0.0;
        // fmax / fmin skip a NaN operand. The first point's own drawdown (always 0) is not a candidate.
        double peak = std::fmax(x[0], x[1]);
        double drawdown = (x[1] - peak) / peak;
        // For prices 100, 120, 90, the start gives peak 120 and drawdown 0. Then k = 2 gives (90 -
        // 120) / 120 = -0.25.
        for (std::size_t k = 2; k < x.size(); ++k) {
            peak = std::fmax(peak, x[k]);
            drawdown = std::fmin(drawdown, (x[k] - peak) / peak);
        }
        return drawdown;
    });
}

TimeseriesResult timeseries_sharpe_ratio(const ReturnSeries& input, Duration sampling, Duration window,
                                         double risk_free_rate) {
    OMBRELIX_TRY(check_input(input.series(), sampling));
    const LentOrOwnedSeries returns = OMBRELIX_TRY(input.to_returns());
    auto plan = OMBRELIX_TRY(rolling_windows(returns.get(), sampling, window));
    // With no windows to pair, the annualised-return series is never computed.
    if (plan.window_len == 0) return std::move(plan.output);
    const Timeseries annual = OMBRELIX_TRY(timeseries_annualized_return(input, sampling, window));
    const double sample_years_root = std::sqrt(years(sampling));
    return roll_against_annualized(returns.get(), std::move(plan), annual, [&](double a, std::span<const double> x) {
        // No guard on a zero deviation: a constant window gives a non-finite ratio.
        return (a - risk_free_rate) / (window_deviation(x) / sample_years_root);
    });
}

TimeseriesResult timeseries_sortino_ratio(const ReturnSeries& input, Duration sampling, Duration window,
                                          double risk_free_rate) {
    OMBRELIX_TRY(check_input(input.series(), sampling));
    const LentOrOwnedSeries returns = OMBRELIX_TRY(input.to_returns());
    auto plan = OMBRELIX_TRY(rolling_windows(returns.get(), sampling, window));
    if (plan.window_len == 0) return std::move(plan.output);
    const Timeseries annual =
        OMBRELIX_TRY(timeseries_annualized_return(ReturnsTimeseries{returns.get()}, sampling, window));
    const double sample_years = years(sampling);
    const double sample_years_root = std::sqrt(sample_years);
    // The yearly rate is scaled to one sample period. With daily sampling, 3.65% a year becomes a
    // per-sample target of 0.01%.
    const double target = risk_free_rate * sample_years;
    return roll_against_annualized(returns.get(), std::move(plan), annual, [&](double a, std::span<const double> x) {
        double squared_shortfalls = 0.0;
        for (double r : x) {
            const double shortfall = std::fmin(r - target, 0.0);
            squared_shortfalls += shortfall * shortfall;
        }
        // Root mean square of the shortfalls over the whole window, including samples above the
        // target, then annualised the same way as the volatility.
        const double downside = std::sqrt(squared_shortfalls / static_cast<double>(x.size())) / sample_years_root;
        // A window with no shortfall, or a negligible one, reports 0 instead of dividing by a
        // near-zero deviation.
        if (downside < 1e-12) return 0.0;
        return (a - risk_free_rate) / downside;
    });
}

TimeseriesResult timeseries_calmar_ratio(const Timeseries& prices, Duration sampling, Duration window,
                                         double risk_free_rate) {
    OMBRELIX_TRY(check_input(prices, sampling));
    const Timeseries annual = OMBRELIX_TRY(timeseries_annualized_return(prices, sampling, window));
    const Timeseries returns = OMBRELIX_TRY(fit_to_end(prices));
    const Timeseries drawdowns = OMBRELIX_TRY(timeseries_max_drawdown(prices, sampling, window));
    auto plan = OMBRELIX_TRY(rolling_windows(returns, sampling, window));
    if (plan.window_len == 0) return std::move(plan.output);
    // A window of L prices ends where the window of L returns starting one price earlier ends, so the
    // drawdown series has one point more than the annualised returns and is read one ahead.
    const std::size_t count = std::min(annual.len(), drawdowns.len() == 0 ? 0 : drawdowns.len() - 1);
    // The conditional in count keeps drawdowns.len() - 1 from wrapping around when the drawdown
    // series is empty.
    for (std::size_t i = 0; i < count; ++i) {
        // An excess return of 0.10 against a drawdown of -0.25 gives 0.10 / 0.25 = 0.4.
        const double value = (annual.values()[i] - risk_free_rate) / -drawdowns.values()[i + 1];
        // Each point takes the annualised return's timestamp.
        plan.output.push(annual.timestamps()[i], value);
    }
    return std::move(plan.output);
}

}  // namespace ombrelix::stats
