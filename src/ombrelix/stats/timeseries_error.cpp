/*
 * Builds TimeseriesError values that pair a Kind with a message. Kinds with a fixed message get
 * their text from fixed_text through the Kind constructor. Every other kind has a named factory
 * that formats the offending numbers into its message, so the text reports the actual values that
 * failed.
 */
#include "ombrelix/stats/timeseries_error.hpp"

#include <cstdint>

#include <fmt/format.h>

namespace ombrelix::stats {

namespace {

const char* fixed_text(TimeseriesError::Kind kind) {
    using Kind = TimeseriesError::Kind;
    switch (kind) {
        case Kind::InvalidNegativeSampling: return "Invalid negative sampling";
        case Kind::NotIncreasing: return "Timestamps should be in increasing order";
        case Kind::WindowNotMultiple: return "rolling window duration must be an exact number of sampling period";
        case Kind::IncompatibleSampling: return "Incompatible sampling";
        default: return "";
    }
}

}  // namespace

// Meant for the kinds listed in fixed_text; kinds that carry numbers are built by the factories
// below.
TimeseriesError::TimeseriesError(Kind kind) : kind_(kind), text_(fixed_text(kind)) {}

TimeseriesError TimeseriesError::length_integrity(std::size_t values, std::size_t timestamps) {
    // The message reports both lengths, values first, so a mismatch shows which list is longer.
    return {Kind::LengthIntegrity,
            fmt::format("Length integrity failed, values: {}, timestamps: {}", values, timestamps)};
}

TimeseriesError TimeseriesError::cheating_sampling(std::optional<Duration> declared, std::optional<Duration> computed) {
    // Both the declared and the computed sampling are optional; each is rendered by
    // optional_duration_text.
    return {Kind::CheatingSampling, "Cheating sampling in timeseries; described as " +
                                        optional_duration_text(declared) + " but computed as " +
                                        optional_duration_text(computed)};
}

TimeseriesError TimeseriesError::sampling_too_fine(Duration sampling) {
    // The message prints the Duration's raw count, so it shows the rejected period exactly rather
    // than rounded.
    return {Kind::SamplingTooFine,
            fmt::format("sampling period must be at least one millisecond, got {} ns", sampling.count())};
}

TimeseriesError TimeseriesError::resampling_not_whole_millis(Duration sampling) {
    return {Kind::ResamplingNotWholeMillis,
            fmt::format("resampling period must be a whole number of milliseconds, got {} ns", sampling.count())};
}

TimeseriesError TimeseriesError::too_many_resampled_points(std::int64_t points) {
    // The message sets the requested point count against INT32_MAX as the supported limit.
    return {Kind::TooManyResampledPoints,
            fmt::format("resampling would produce {} points, more than the supported {}", points, INT32_MAX)};
}

}  // namespace ombrelix::stats
