/*
 * Checks that resample_window over a time range gives the same series as resampling the whole
 * source with resample_timeseries and keeping only the points in that range. A seeded random
 * source mixes points within one period, gaps of several periods and millisecond offsets, and each
 * round tries many windows. Reversed windows must be empty, the widest window must give the whole
 * resampling, and bad sampling periods must fail with the same errors as full resampling.
 */
#include <chrono>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "ombrelix/stats/resample_timeseries.hpp"

namespace ombrelix::stats {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// The window of the resampled series, cut from the whole resampling.
Timeseries cut(const Timeseries& resampled, Timestamp from, Timestamp to) {
    std::vector<Timestamp> ts;
    std::vector<double> vs;
    for (std::size_t i = 0; i < resampled.len(); ++i) {
        // Both bounds are inclusive.
        if (from <= resampled.timestamps()[i] && resampled.timestamps()[i] <= to) {
            ts.push_back(resampled.timestamps()[i]);
            vs.push_back(resampled.values()[i]);
        }
    }
    // The cut keeps the resampled sampling period, so equality also compares the period.
    return Timeseries::create(std::move(ts), std::move(vs), resampled.sampling()).value();
}

// Irregular sources (several points within a period, gaps of several periods, sub-second offsets) and
// windows anywhere, inside, across and outside the series: the window equals the cut whole resampling.
TEST(ResampleWindow, EqualsTheCutOfTheWholeResampling) {
    std::mt19937_64 rng(7);
    const Duration step = seconds(86'400);
    for (int round = 0; round < 200; ++round) {
        std::vector<Timestamp> ts;
        std::vector<double> vs;
        // The millisecond offset keeps the grid off whole seconds.
        Timestamp t(seconds(1'600'000'000) + milliseconds(rng() % 1000));
        const std::size_t n = 1 + rng() % 60;
        for (std::size_t i = 0; i < n; ++i) {
            ts.push_back(t);
            vs.push_back(static_cast<double>(rng() % 1000) / 7.0);
            const int gap = static_cast<int>(rng() % 4);
            // A gap kind of 0 steps under 50 s, several points per day; otherwise it steps up to
            // gap × 150 000 s, across several periods. Each step is positive, so the timestamps
            // increase.
            t += gap == 0 ? Duration(milliseconds(1 + rng() % 50'000)) : Duration(seconds(rng() % (gap * 150'000) + 1));
        }
        const Timeseries series = Timeseries::create(ts, vs, std::nullopt).value();
        const Timeseries whole = resample_timeseries(series, step).value();
        for (int w = 0; w < 20; ++w) {
            // Windows start from 2 days before the first point to 2 days after the last, and may
            // run past the end.
            const auto span = (ts.back() - ts.front()) + seconds(4 * 86'400);
            const Timestamp from =
                ts.front() - seconds(2 * 86'400) +
                Duration(static_cast<Duration::rep>(rng() % static_cast<std::uint64_t>(span.count())));
            const Timestamp to =
                from + Duration(static_cast<Duration::rep>(rng() % static_cast<std::uint64_t>(span.count())));
            EXPECT_EQ(resample_window(ts, vs, step, from, to).value(), cut(whole, from, to)) << round << " " << w;
            EXPECT_EQ(resample_window(ts, vs, step, to, from).value().len(), 0u);
        }
        EXPECT_EQ(resample_window(ts, vs, step, Timestamp::min(), Timestamp::max()).value(), whole);
    }
}

TEST(ResampleWindow, Failures) {
    const std::vector<Timestamp> ts{Timestamp(seconds(0)), Timestamp(seconds(10))};
    const std::vector<double> vs{1, 2};
    // A zero period is rejected with the same text as a negative one.
    EXPECT_EQ(resample_window(ts, vs, Duration(0), ts[0], ts[1]).error().text(), "Invalid negative sampling");
    EXPECT_EQ(resample_window(ts, vs, Duration(1500), ts[0], ts[1]).error().kind(),
              TimeseriesError::Kind::ResamplingNotWholeMillis);
    // An empty source still gives a series with the requested period.
    EXPECT_EQ(resample_window({}, {}, seconds(1), ts[0], ts[1]).value().sampling(), Duration(seconds(1)));
}

}  // namespace
}  // namespace ombrelix::stats
