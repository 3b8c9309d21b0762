#include "ombrelix/stats/rolling_windows.hpp"

#include <cstdint>
#include <limits>

namespace ombrelix::stats {

Result<RollingWindows, TimeseriesError> rolling_windows(const Timeseries& series, Duration sampling, Duration window) {
    // Milliseconds are compared as unsigned numbers: a negative window becomes a huge count and fails the
    // multiple test below (or yields an empty plan), never a negative window length.
    const auto sampling_ms = static_cast<std::uint64_t>(whole_milliseconds(sampling));
    const auto window_ms = static_cast<std::uint64_t>(whole_milliseconds(window));
    if (sampling_ms == 0) {
        // Windows cannot be counted in a period under one millisecond; a zero period is the constructors' case.
        if (!is_strictly_positive(sampling)) return err(TimeseriesError::invalid_negative_sampling());
        return err(TimeseriesError::sampling_too_fine(sampling));
    }
    if (window_ms % sampling_ms != 0) return err(TimeseriesError::window_not_multiple());
    const std::uint64_t window_len = window_ms / sampling_ms;

    if (series.len() < window_len) {
        auto empty = OMBRELIX_TRY(Timeseries::with_capacity(sampling, 0));
        return RollingWindows{std::move(empty), 0};
    }
    if (window_ms < sampling_ms) {
        std::vector<double> nans(series.timestamps().size(), std::numeric_limits<double>::quiet_NaN());
        auto all_nan = OMBRELIX_TRY(Timeseries::from_timestamp_slice(series.timestamps(), std::move(nans), sampling));
        return RollingWindows{std::move(all_nan), 0};
    }
    auto output = OMBRELIX_TRY(Timeseries::with_capacity(sampling, series.len() - window_len + 1));
    return RollingWindows{std::move(output), static_cast<std::size_t>(window_len)};
}

}  // namespace ombrelix::stats
