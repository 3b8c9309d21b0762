/*
 * Checks the Timeseries type and the rolling window plan built on it. Construction through
 * from_slices and create must reject the same inputs with the same texts: a non-positive period,
 * unequal lengths, timestamps that are not strictly increasing, and a declared period that differs
 * from the one computed from the gaps. Helpers for the duration text, whole units, the computed
 * period and its consistency are checked on their own, then the incremental push path, the window
 * counts and the plan that rolling_windows makes for its output.
 */
#include <chrono>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "ombrelix/stats/rolling_windows.hpp"
#include "ombrelix/stats/timeseries.hpp"

namespace ombrelix::stats {
namespace {

using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;

Timestamp at(Duration since_epoch) { return Timestamp{since_epoch}; }

// n timestamps from the epoch, one every step.
std::vector<Timestamp> every(Duration step, std::size_t n) {
    std::vector<Timestamp> out;
    for (std::size_t i = 0; i < n; ++i) out.push_back(at(step * static_cast<int>(i)));
    return out;
}

// Maps a success to "ok" so that valid and failing cases share one column of expected texts.
std::string error_text(const Timeseries::Made& made) { return made.ok() ? "ok" : made.error().text(); }

TEST(Timeseries, ValidAndInvalidConstructions) {
    struct Case {
        std::vector<Timestamp> timestamps;
        std::size_t values;
        std::optional<Duration> sampling;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {{}, 0, std::nullopt, "ok"},
        {{}, 0, seconds(60), "ok"},
        {{at(seconds(5))}, 1, seconds(7), "ok"},
        {every(seconds(60), 3), 3, seconds(60), "ok"},
        {{at(seconds(0)), at(seconds(60)), at(seconds(150))}, 3, std::nullopt, "ok"},
        {{}, 0, seconds(0), "Invalid negative sampling"},
        {every(seconds(60), 3), 3, seconds(-60), "Invalid negative sampling"},
        {every(seconds(60), 3), 2, std::nullopt, "Length integrity failed, values: 2, timestamps: 3"},
        {{at(seconds(0)), at(seconds(0))}, 2, std::nullopt, "Timestamps should be in increasing order"},
        {{at(seconds(60)), at(seconds(0))}, 2, std::nullopt, "Timestamps should be in increasing order"},
        {every(seconds(60), 3), 3, seconds(30),
         "Cheating sampling in timeseries; described as Some(TimeDelta { secs: 30, nanos: 0 }) but computed as "
         "Some(TimeDelta { secs: 60, nanos: 0 })"},
        {{at(seconds(0)), at(seconds(60)), at(seconds(150))},
         3,
         seconds(60),
         "Cheating sampling in timeseries; described as Some(TimeDelta { secs: 60, nanos: 0 }) but computed as None"},
    };
    for (const auto& c : cases) {
        const std::vector<double> values(c.values, 1.0);
        EXPECT_EQ(error_text(Timeseries::from_slices(c.timestamps, values, c.sampling)), c.expected);
        EXPECT_EQ(error_text(Timeseries::create(c.timestamps, values, c.sampling)), c.expected);
    }
}

TEST(Timeseries, OptionalDurationTextKeepsNanosecondsNonNegative) {
    EXPECT_EQ(optional_duration_text(std::nullopt), "None");
    // −1.5 s is written as −2 s plus 500 000 000 ns, keeping the nanoseconds non-negative.
    EXPECT_EQ(optional_duration_text(std::chrono::milliseconds(-1500)),
              "Some(TimeDelta { secs: -2, nanos: 500000000 })");
    // The whole-unit helpers truncate toward zero instead, so −1.5 becomes −1.
    EXPECT_EQ(whole_seconds(std::chrono::milliseconds(-1500)), -1);
    EXPECT_EQ(whole_milliseconds(std::chrono::microseconds(-1500)), -1);
}

TEST(Timeseries, ComputedSamplingAndConsistency) {
    EXPECT_EQ(computed_sampling(every(seconds(60), 1)), std::nullopt);
    EXPECT_EQ(computed_sampling(every(seconds(60), 4)), seconds(60));
    const std::vector<Timestamp> irregular = {at(seconds(0)), at(seconds(60)), at(seconds(150))};
    EXPECT_EQ(computed_sampling(irregular), std::nullopt);
    EXPECT_TRUE(sampling_is_consistent(irregular, std::nullopt));
    EXPECT_FALSE(sampling_is_consistent(irregular, seconds(60)));
    // One timestamp is consistent with any declared period.
    EXPECT_TRUE(sampling_is_consistent(every(seconds(60), 1), seconds(1)));
}

TEST(Timeseries, WithCapacityAndPushBuildAValidSeries) {
    EXPECT_EQ(error_text(Timeseries::with_capacity(seconds(0), 3)), "Invalid negative sampling");
    auto series = Timeseries::with_capacity(seconds(60), 3).value();
    series.push(at(seconds(0)), 1.0);
    series.push(at(seconds(60)), 2.0);
    EXPECT_EQ(series.len(), 2u);
    EXPECT_TRUE(series.validate().ok());
    // A point 30 s after the last one breaks the declared 60 s period and throws.
    EXPECT_THROW(series.push(at(seconds(90)), 3.0), InternalFault);
}

TEST(Timeseries, WindowsCountTheShorterList) {
    // Five timestamps and four values cannot come from a constructor; push without sampling makes one.
    auto series = Timeseries::with_capacity(std::nullopt, 5).value();
    for (int i = 0; i < 4; ++i) series.push(at(seconds(i)), i);
    // The count is the length less the window plus one, 4 − 2 + 1; a window longer than the data
    // gives 0.
    EXPECT_EQ(series.window_count(2), 3u);
    EXPECT_EQ(series.window_count(5), 0u);
    // A window is a start index and a length, so this one covers the points at 1 s and 2 s.
    const TimeseriesWindow w = series.window(1, 2);
    EXPECT_EQ(w.last_timestamp(), at(seconds(2)));
    EXPECT_EQ(w.values[0], 1.0);
}

TEST(RollingWindows, PlansTheOutput) {
    const auto series = Timeseries::create(every(hours(1), 10), std::vector<double>(10, 1.0), hours(1)).value();

    EXPECT_EQ(rolling_windows(series, hours(1), minutes(90)).error().text(),
              "rolling window duration must be an exact number of sampling period");

    const auto three = rolling_windows(series, hours(1), hours(3)).value();
    EXPECT_EQ(three.window_len, 3u);
    EXPECT_TRUE(three.output.is_empty());
    EXPECT_EQ(three.output.sampling(), hours(1));
    // The capacity is the number of windows to come, 10 − 3 + 1.
    EXPECT_EQ(three.output.capacity(), 8u);

    const auto zero = rolling_windows(series, hours(1), hours(0)).value();
    EXPECT_EQ(zero.window_len, 0u);
    ASSERT_EQ(zero.output.len(), 10u);
    // A zero window fills the output at once with NaN, one per source timestamp.
    EXPECT_TRUE(std::isnan(zero.output.values()[9]));
    EXPECT_EQ(zero.output.timestamps()[9], series.timestamps()[9]);

    // A window longer than the ten points plans no windows and leaves the output empty.
    const auto too_long = rolling_windows(series, hours(1), hours(11)).value();
    EXPECT_EQ(too_long.window_len, 0u);
    EXPECT_TRUE(too_long.output.is_empty());

    EXPECT_EQ(rolling_windows(series, std::chrono::microseconds(500), hours(1)).error().kind(),
              TimeseriesError::Kind::SamplingTooFine);
    EXPECT_EQ(rolling_windows(series, hours(0), hours(1)).error().text(), "Invalid negative sampling");
}

}  // namespace
}  // namespace ombrelix::stats
