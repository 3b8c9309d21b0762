/*
 * Defines the table that aggregations search by name, each entry turning a field's time series
 * into one double or an ExprError. Simple reductions read the series values directly; the rolling
 * metrics go through rolling, which derives one window covering the whole series from its sampling
 * and passes the stats result to one_window for its single value.
 */
#include "ombrelix/expr/metric_functions.hpp"

#include <cmath>
#include <limits>

#include "ombrelix/stats/timeseries_metrics.hpp"

namespace ombrelix::expr {
namespace {

using stats::Duration;
using stats::Timeseries;
using Value = Result<double, ExprError>;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The smallest (or largest) value, NaN values skipped; NaN when there is none.
template <class Better>
double extreme(const Timeseries& series, Better better) {
    // Starting at NaN lets the first non-NaN value win; [NaN, 3, 1] with less-than gives 1, and an
    // all-NaN or empty series stays NaN.
    double best = kNaN;
    for (double v : series.values()) {
        if (!std::isnan(v) && (std::isnan(best) || better(v, best))) best = v;
    }
    return best;
}

double sum(const Timeseries& series) {
    // Starting at -0.0 leaves any first value unchanged, so an empty series sums to -0.0; unlike
    // extreme, one NaN value makes the whole sum NaN.
    double total = -0.0;
    for (double v : series.values()) total += v;
    return total;
}

// The one value of a rolling metric run with a single window over the whole series; NaN when the series
// is too short to fill it.
Value one_window(const stats::TimeseriesResult& output) {
    // The stats error is kept inside ExprError::Timeseries rather than replaced.
    if (!output) return err(ExprError(ExprError::Timeseries{output.error()}));
    const auto values = output->values();
    return values.empty() ? kNaN : values.back();
}

template <class Metric>
Value rolling(const Timeseries& series, bool window_of_returns, Metric metric) {
    const std::optional<Duration> sampling = series.sampling();
    // Without one sampling interval for the whole series, no window length can be derived.
    if (!sampling) return err(ExprError::inconsistent_sampling());
    const auto n = static_cast<Duration::rep>(series.len());
    // n prices give n - 1 returns; max_drawdown reads the n prices (at least one window of one).
    const Duration::rep periods = window_of_returns ? std::max<Duration::rep>(n - 1, 0) : std::max<Duration::rep>(n, 1);
    // With daily sampling and 31 prices, a returns metric gets a 30-day window and max_drawdown a
    // 31-day one; a single price gives a returns metric a window of zero length.
    return one_window(metric(series, *sampling, *sampling * periods));
}

constexpr MetricFunction kMetricFunctions[] = {
    {"min", false, [](const Timeseries& s) -> Value { return extreme(s, [](double a, double b) { return a < b; }); }},
    {"max", false, [](const Timeseries& s) -> Value { return extreme(s, [](double a, double b) { return a > b; }); }},
    {"sum", false, [](const Timeseries& s) -> Value { return sum(s); }},
    {"mean", false,
     [](const Timeseries& s) -> Value { return s.is_empty() ? kNaN : sum(s) / static_cast<double>(s.len()); }},
    {"return", false,
     [](const Timeseries& s) -> Value {
         const auto v = s.values();
         // Relative change from first to last value: 100 then 110 gives 0.1; the values in between
         // are ignored.
         return v.size() < 2 ? kNaN : (v.back() - v.front()) / v.front();
     }},
    {"abs_return", false,
     [](const Timeseries& s) -> Value {
         const auto v = s.values();
         // Absolute difference of last and first, so 110 then 100 gives 10.
         return v.size() < 2 ? kNaN : std::fabs(v.back() - v.front());
     }},
    {"last_value", false, [](const Timeseries& s) -> Value { return s.is_empty() ? kNaN : s.values().back(); }},
    {"ewma", true, [](const Timeseries&) -> Value { return err(ExprError::not_implemented("ewma")); }},
    {"volatility", true,
     [](const Timeseries& s) {
         return rolling(s, true, [](const Timeseries& x, Duration sampling, Duration window) {
             return stats::timeseries_volatility(x, sampling, window);
         });
     }},
    {"sharpe_ratio", true,
     [](const Timeseries& s) {
         return rolling(s, true, [](const Timeseries& x, Duration sampling, Duration window) {
             return stats::timeseries_sharpe_ratio(x, sampling, window, 0.0);
         });
     }},
    {"sortino_ratio", true,
     [](const Timeseries& s) {
         return rolling(s, true, [](const Timeseries& x, Duration sampling, Duration window) {
             return stats::timeseries_sortino_ratio(x, sampling, window, 0.0);
         });
     }},
    {"calmar_ratio", true,
     [](const Timeseries& s) {
         return rolling(s, true, [](const Timeseries& x, Duration sampling, Duration window) {
             return stats::timeseries_calmar_ratio(x, sampling, window, 0.0);
         });
     }},
    {"max_drawdown", true,
     [](const Timeseries& s) {
         return rolling(s, false, [](const Timeseries& x, Duration sampling, Duration window) {
             return stats::timeseries_max_drawdown(x, sampling, window);
         });
     }},
};

}  // namespace

// Linear scan with exact, case-sensitive comparison; the returned pointer points into the static
// table, so it stays valid for the whole program.
Result<const MetricFunction*, ExprError> lookup_metric_function(std::string_view name) {
    for (const MetricFunction& function : kMetricFunctions) {
        if (function.name == name) return &function;
    }
    return err(ExprError::undefined_metric_function(name));
}

}  // namespace ombrelix::expr
