#pragma once
// The metric functions of aggregations: each reduces the history of a field inside a time window to one
// number. Those marked `resample_daily` see the history resampled onto a one-day grid first; they run
// the rolling time-series metrics with a single window spanning the whole series and a risk-free rate
// of 0.
#include <string_view>

#include "ombrelix/base/result.hpp"
#include "ombrelix/expr/expr_error.hpp"
#include "ombrelix/stats/timeseries.hpp"

namespace ombrelix::expr {

struct MetricFunction {
    std::string_view name;
    bool resample_daily;
    Result<double, ExprError> (*apply)(const stats::Timeseries& series);
};

// The table entry of that exact name, else "Undefined metric function 'NAME'".
Result<const MetricFunction*, ExprError> lookup_metric_function(std::string_view name);

}  // namespace ombrelix::expr
