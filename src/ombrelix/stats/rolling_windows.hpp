#pragma once
// The plan of a rolling computation: the window length in samples and the series that receives one point
// per window (reserved once, so filling it never reallocates).
#include <cstddef>

#include "ombrelix/base/result.hpp"
#include "ombrelix/stats/timeseries.hpp"

namespace ombrelix::stats {

struct RollingWindows {
    Timeseries output;
    // 0 means there is nothing to compute: `output` is already the answer (all NaN for a zero window,
    // empty when the window holds more samples than the series).
    std::size_t window_len;
};

// Counts `window` in periods of `sampling`, which the caller has checked to be the series' own sampling.
Result<RollingWindows, TimeseriesError> rolling_windows(const Timeseries& series, Duration sampling, Duration window);

}  // namespace ombrelix::stats
