#pragma once
// Resampling a series onto a regular grid by linear interpolation.
#include <optional>
#include <span>

#include "ombrelix/base/result.hpp"
#include "ombrelix/stats/timeseries.hpp"

namespace ombrelix::stats {

// The value at `t` on the line through two points, with both offsets truncated to whole seconds before the
// ratio is formed. Expects lower.timestamp < t <= upper.timestamp.
double interpolate_between(TimeseriesPoint lower, TimeseriesPoint upper, Timestamp t);

// Without a sampling: a copy declaring none. With one: the points first + i * sampling up to the last
// timestamp, each interpolated between the bracketing source points that the forward scan keeps (the lower
// bracket is the previous upper one, so source points skipped over by the scan take no part). The sampling
// must be a positive whole number of milliseconds.
Result<Timeseries, TimeseriesError> resample_timeseries(const Timeseries& series, std::optional<Duration> sampling);

// The points of resample_timeseries(series, sampling) whose timestamps lie in [from, to], for a series given
// by its lists (timestamps strictly increasing), without resampling the rest: each grid point in the window
// is interpolated between the two source points that the whole scan would bracket it with, found by
// binary search, so the cost follows the window and not the series. The same failures as the whole
// resampling.
Result<Timeseries, TimeseriesError> resample_window(std::span<const Timestamp> timestamps,
                                                    std::span<const double> values, Duration sampling, Timestamp from,
                                                    Timestamp to);

}  // namespace ombrelix::stats
