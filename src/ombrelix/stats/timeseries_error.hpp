#pragma once
// The one error of the time-series code (series construction, rolling windows, rolling metrics and
// resampling). Each kind has a fixed message; text() renders it with its payload.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "ombrelix/stats/timestamp.hpp"

namespace ombrelix::stats {

class TimeseriesError {
public:
    enum class Kind {
        InvalidNegativeSampling,   // a declared sampling of zero or less
        LengthIntegrity,           // values and timestamps differ in number
        NotIncreasing,             // two neighbouring timestamps out of order or equal
        CheatingSampling,          // the declared sampling disagrees with the timestamps
        WindowNotMultiple,         // a window that is not a whole number of sampling periods
        IncompatibleSampling,      // a metric asked for a sampling the series does not declare
        SamplingTooFine,           // a sampling under one millisecond where windows are counted
        ResamplingNotWholeMillis,  // a resampling period that is not a whole number of milliseconds
        TooManyResampledPoints,    // a resampled grid beyond the supported number of points
    };

    static TimeseriesError invalid_negative_sampling() { return TimeseriesError(Kind::InvalidNegativeSampling); }
    static TimeseriesError length_integrity(std::size_t values, std::size_t timestamps);
    static TimeseriesError not_increasing() { return TimeseriesError(Kind::NotIncreasing); }
    static TimeseriesError cheating_sampling(std::optional<Duration> declared, std::optional<Duration> computed);
    static TimeseriesError window_not_multiple() { return TimeseriesError(Kind::WindowNotMultiple); }
    static TimeseriesError incompatible_sampling() { return TimeseriesError(Kind::IncompatibleSampling); }
    static TimeseriesError sampling_too_fine(Duration sampling);
    static TimeseriesError resampling_not_whole_millis(Duration sampling);
    static TimeseriesError too_many_resampled_points(std::int64_t points);

    Kind kind() const { return kind_; }
    const std::string& text() const { return text_; }

    friend bool operator==(const TimeseriesError&, const TimeseriesError&) = default;

private:
    explicit TimeseriesError(Kind kind);
    TimeseriesError(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}

    Kind kind_;
    std::string text_;
};

}  // namespace ombrelix::stats
