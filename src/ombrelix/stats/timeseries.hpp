#pragma once
// A validated sequence of timestamped values, optionally declaring its sampling period. Every rolling
// metric relies on the invariants that the constructors check: equal lengths, strictly increasing
// timestamps, and a declared sampling that is positive and equals every timestamp difference exactly.
#include <algorithm>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "ombrelix/base/result.hpp"
#include "ombrelix/stats/timeseries_error.hpp"
#include "ombrelix/stats/timestamp.hpp"

namespace ombrelix::stats {

// The spacing shared by every pair of neighbouring timestamps; absent for fewer than two timestamps or an
// irregular spacing.
std::optional<Duration> computed_sampling(std::span<const Timestamp> timestamps);

// Whether a declared sampling (absent: always consistent) matches the timestamps.
bool sampling_is_consistent(std::span<const Timestamp> timestamps, std::optional<Duration> declared);

struct TimeseriesPoint {
    Timestamp timestamp;
    double value;
};

// A run of consecutive points of a series, both lists cut at the same positions.
struct TimeseriesWindow {
    std::span<const Timestamp> timestamps;
    std::span<const double> values;
    Timestamp last_timestamp() const { return timestamps.back(); }
};

class Timeseries {
public:
    using Made = Result<Timeseries, TimeseriesError>;

    // Takes both lists (the constructor named `new` elsewhere).
    static Made create(std::vector<Timestamp> timestamps, std::vector<double> values, std::optional<Duration> sampling);
    static Made from_slices(std::span<const Timestamp> timestamps, std::span<const double> values,
                            std::optional<Duration> sampling);
    static Made from_timestamp_slice(std::span<const Timestamp> timestamps, std::vector<double> values,
                                     std::optional<Duration> sampling);
    // An empty series with room reserved, to be filled by push().
    static Made with_capacity(std::optional<Duration> sampling, std::size_t capacity);

    // Appends one point. With a declared sampling the point must lie one period after the last one.
    void push(Timestamp timestamp, double value);

    Result<void, TimeseriesError> validate() const;

    std::size_t len() const { return values_.size(); }
    bool is_empty() const { return values_.empty(); }
    // Points that fit before push() reallocates.
    std::size_t capacity() const { return std::min(timestamps_.capacity(), values_.capacity()); }
    std::optional<Duration> sampling() const { return sampling_; }
    std::span<const Timestamp> timestamps() const { return timestamps_; }
    std::span<const double> values() const { return values_; }

    // Points in order, as many as the shorter list.
    std::size_t point_count() const { return std::min(timestamps_.size(), values_.size()); }
    TimeseriesPoint point(std::size_t i) const { return {timestamps_[i], values_[i]}; }

    // Sliding windows of k (non-zero) points: window i covers positions i to i + k - 1 of both lists.
    std::size_t window_count(std::size_t k) const;
    TimeseriesWindow window(std::size_t i, std::size_t k) const;

    friend bool operator==(const Timeseries&, const Timeseries&) = default;

private:
    Timeseries(std::optional<Duration> sampling, std::vector<Timestamp> timestamps, std::vector<double> values)
        : sampling_(sampling), timestamps_(std::move(timestamps)), values_(std::move(values)) {}
    static Made checked(Timeseries series);

    std::optional<Duration> sampling_;
    std::vector<Timestamp> timestamps_;
    std::vector<double> values_;
};

}  // namespace ombrelix::stats
