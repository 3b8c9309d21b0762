#include "ombrelix/stats/resample_timeseries.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace ombrelix::stats {

double interpolate_between(TimeseriesPoint lower, TimeseriesPoint upper, Timestamp t) {
    if (t == upper.timestamp) return upper.value;
    const auto a = static_cast<double>(whole_seconds(t - lower.timestamp));
    const auto b = static_cast<double>(whole_seconds(upper.timestamp - lower.timestamp));
    return lower.value + (upper.value - lower.value) * a / b;
}

namespace {

// The number of grid points from the first timestamp to the last (non-empty lists), or why there is none.
Result<std::int64_t, TimeseriesError> grid_points(std::span<const Timestamp> ts, Duration step) {
    if (!is_strictly_positive(step)) return err(TimeseriesError::invalid_negative_sampling());
    // A period with a sub-millisecond part would count more grid points than fit before the last source
    // point, and the scan would run past the end of the series.
    if (step % std::chrono::milliseconds(1) != Duration::zero()) {
        return err(TimeseriesError::resampling_not_whole_millis(step));
    }
    const std::int64_t points = whole_milliseconds(ts.back() - ts.front()) / whole_milliseconds(step) + 1;
    if (points > std::numeric_limits<std::int32_t>::max())
        return err(TimeseriesError::too_many_resampled_points(points));
    return points;
}

// The first source position whose timestamp is not before t.
std::size_t first_not_before(std::span<const Timestamp> ts, Timestamp t) {
    return static_cast<std::size_t>(std::lower_bound(ts.begin(), ts.end(), t) - ts.begin());
}

}  // namespace

Result<Timeseries, TimeseriesError> resample_timeseries(const Timeseries& series, std::optional<Duration> sampling) {
    if (series.is_empty()) return Timeseries::from_slices({}, {}, sampling);
    if (!sampling) return Timeseries::from_slices(series.timestamps(), series.values(), std::nullopt);

    const Duration step = *sampling;
    const std::span<const Timestamp> ts = series.timestamps();
    const std::span<const double> vs = series.values();
    const std::int64_t points = OMBRELIX_TRY(grid_points(ts, step));

    std::vector<Timestamp> out_timestamps;
    std::vector<double> out_values;
    out_timestamps.reserve(static_cast<std::size_t>(points));
    out_values.reserve(static_cast<std::size_t>(points));
    TimeseriesPoint lower = series.point(0);
    TimeseriesPoint upper = lower;
    std::size_t next = 1;
    for (std::int32_t i = 0; i < points; ++i) {
        const Timestamp t = ts.front() + step * i;
        double value;
        if (t == upper.timestamp) {
            value = upper.value;
        } else if (t > upper.timestamp) {
            while (ts[next] < t) ++next;  // the last source point is at or after every grid point
            const TimeseriesPoint reached{ts[next], vs[next]};
            ++next;
            value = interpolate_between(upper, reached, t);
            lower = upper;
            upper = reached;
        } else {
            value = interpolate_between(lower, upper, t);
        }
        out_timestamps.push_back(t);
        out_values.push_back(value);
    }
    return Timeseries::create(std::move(out_timestamps), std::move(out_values), sampling);
}

// The scan of resample_timeseries, seen per grid point g_k: its upper bracket is always the first source
// point not before g_k, and its lower bracket the upper bracket of the last grid point before the upper
// bracket changed to this one, that is, of the grid point just before the first one past the previous
// source point.
Result<Timeseries, TimeseriesError> resample_window(std::span<const Timestamp> ts, std::span<const double> vs,
                                                    Duration step, Timestamp from, Timestamp to) {
    if (ts.empty()) return Timeseries::from_slices({}, {}, step);
    const std::int64_t points = OMBRELIX_TRY(grid_points(ts, step));
    const Timestamp first = ts.front();
    // Grid positions [begin, end) of the window.
    const std::int64_t begin = from <= first ? 0 : std::min(points, ((from - first) + step - Duration(1)) / step);
    const std::int64_t end = to < first ? 0 : std::min(points, (to - first) / step + 1);

    std::vector<Timestamp> out_timestamps;
    std::vector<double> out_values;
    for (std::int64_t k = begin; k < end; ++k) {
        const Timestamp t = first + step * k;
        const std::size_t upper = first_not_before(ts, t);
        double value = vs[upper];
        if (ts[upper] != t) {  // upper > 0: grid point 0 is the first source point
            const std::int64_t first_past_previous = (ts[upper - 1] - first) / step + 1;
            const std::size_t lower = first_not_before(ts, first + step * (first_past_previous - 1));
            value = interpolate_between({ts[lower], vs[lower]}, {ts[upper], vs[upper]}, t);
        }
        out_timestamps.push_back(t);
        out_values.push_back(value);
    }
    return Timeseries::create(std::move(out_timestamps), std::move(out_values), step);
}

}  // namespace ombrelix::stats
