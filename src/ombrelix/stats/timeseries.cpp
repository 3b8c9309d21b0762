/*
 * Stores timestamped values and keeps their invariants. Every factory builds through the private
 * constructor and then checked, which first rejects a non-positive declared sampling and then runs
 * validate. with_capacity skips validate because an empty series cannot break it, and push keeps
 * the sampling grid point by point through a check. window_count and window hand out aligned spans
 * over both lists for rolling computations.
 */
#include "ombrelix/stats/timeseries.hpp"

#include <algorithm>

#include "ombrelix/base/internal_fault.hpp"

namespace ombrelix::stats {

namespace {

// An absent sampling passes; a declared zero or negative one fails.
Result<void, TimeseriesError> check_declared_sampling(std::optional<Duration> sampling) {
    if (sampling && !is_strictly_positive(*sampling)) return err(TimeseriesError::invalid_negative_sampling());
    return {};
}

}  // namespace

std::optional<Duration> computed_sampling(std::span<const Timestamp> timestamps) {
    if (timestamps.size() < 2) return std::nullopt;
    const Duration first = timestamps[1] - timestamps[0];
    for (std::size_t i = 2; i < timestamps.size(); ++i) {
        // Timestamps 0, 10, 20, 35 fail at the third difference (15 against 10), and the result is
        // absent.
        if (timestamps[i] - timestamps[i - 1] != first) return std::nullopt;
    }
    return first;
}

bool sampling_is_consistent(std::span<const Timestamp> timestamps, std::optional<Duration> declared) {
    if (!declared) return true;
    const std::optional<Duration> computed = computed_sampling(timestamps);
    // With fewer than two timestamps, a declared sampling has nothing to contradict; two or more
    // irregular timestamps make it inconsistent.
    if (!computed) return timestamps.size() < 2;
    return *computed == *declared;
}

Timeseries::Made Timeseries::checked(Timeseries series) {
    // Checked before validate, so a non-positive sampling is reported as such rather than as a
    // mismatch with the computed spacing.
    OMBRELIX_TRY(check_declared_sampling(series.sampling_));
    OMBRELIX_TRY(series.validate());
    return series;
}

Timeseries::Made Timeseries::create(std::vector<Timestamp> timestamps, std::vector<double> values,
                                    std::optional<Duration> sampling) {
    return checked(Timeseries(sampling, std::move(timestamps), std::move(values)));
}

Timeseries::Made Timeseries::from_slices(std::span<const Timestamp> timestamps, std::span<const double> values,
                                         std::optional<Duration> sampling) {
    // Both spans are copied into vectors that the series owns.
    return checked(Timeseries(sampling, {timestamps.begin(), timestamps.end()}, {values.begin(), values.end()}));
}

Timeseries::Made Timeseries::from_timestamp_slice(std::span<const Timestamp> timestamps, std::vector<double> values,
                                                  std::optional<Duration> sampling) {
    return checked(Timeseries(sampling, {timestamps.begin(), timestamps.end()}, std::move(values)));
}

Timeseries::Made Timeseries::with_capacity(std::optional<Duration> sampling, std::size_t capacity) {
    OMBRELIX_TRY(check_declared_sampling(sampling));
    Timeseries series(sampling, {}, {});
    series.timestamps_.reserve(capacity);
    series.values_.reserve(capacity);
    return series;
}

void Timeseries::push(Timestamp timestamp, double value) {
    // The first point has no predecessor, so any timestamp is accepted for it.
    if (sampling_ && !timestamps_.empty()) {
        OMBRELIX_CHECK(timestamp == timestamps_.back() + *sampling_, "timeseries point pushed off its sampling grid");
    }
    values_.push_back(value);
    timestamps_.push_back(timestamp);
}

Result<void, TimeseriesError> Timeseries::validate() const {
    if (values_.size() != timestamps_.size()) {
        return err(TimeseriesError::length_integrity(values_.size(), timestamps_.size()));
    }
    // The greater_equal comparison finds the first neighbouring pair that does not increase, so a
    // repeated timestamp fails just as a decrease does.
    const bool increasing =
        std::adjacent_find(timestamps_.begin(), timestamps_.end(), std::greater_equal<>()) == timestamps_.end();
    if (!increasing) return err(TimeseriesError::not_increasing());
    if (!sampling_is_consistent(timestamps_, sampling_)) {
        return err(TimeseriesError::cheating_sampling(sampling_, computed_sampling(timestamps_)));
    }
    return {};
}

std::size_t Timeseries::window_count(std::size_t k) const {
    OMBRELIX_CHECK(k != 0, "timeseries window of zero points");
    // Five points with k = 3 give 3 windows, starting at positions 0, 1 and 2.
    if (timestamps_.size() < k || values_.size() < k) return 0;
    return std::min(timestamps_.size(), values_.size()) - k + 1;
}

TimeseriesWindow Timeseries::window(std::size_t i, std::size_t k) const {
    // The caller must keep i below window_count(k), so that both subspans fit.
    return {std::span<const Timestamp>(timestamps_).subspan(i, k), std::span<const double>(values_).subspan(i, k)};
}

}  // namespace ombrelix::stats
