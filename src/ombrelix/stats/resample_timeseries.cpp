#include "ombrelix/stats/resample_timeseries.hpp"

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

Result<Timeseries, TimeseriesError> resample_timeseries(const Timeseries& series, std::optional<Duration> sampling) {
    if (series.is_empty()) return Timeseries::from_slices({}, {}, sampling);
    if (!sampling) return Timeseries::from_slices(series.timestamps(), series.values(), std::nullopt);

    const Duration step = *sampling;
    if (!is_strictly_positive(step)) return err(TimeseriesError::invalid_negative_sampling());
    // A period with a sub-millisecond part would count more grid points than fit before the last source
    // point, and the scan would run past the end of the series.
    if (step % std::chrono::milliseconds(1) != Duration::zero()) {
        return err(TimeseriesError::resampling_not_whole_millis(step));
    }
    const std::span<const Timestamp> ts = series.timestamps();
    const std::span<const double> vs = series.values();
    const std::int64_t points = whole_milliseconds(ts.back() - ts.front()) / whole_milliseconds(step) + 1;
    if (points > std::numeric_limits<std::int32_t>::max()) return err(TimeseriesError::too_many_resampled_points(points));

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

}  // namespace ombrelix::stats
