/*
 * Checks the rolling metrics built on timeseries: fit_to_end turns prices into period returns
 * stamped at each period's end, and the timeseries_* functions cut those returns, or the prices
 * for drawdowns, into windows of a whole number of sampling periods. Each window yields one point
 * at its last timestamp, so the outputs of different metrics line up by end time, and Sharpe and
 * Calmar are checked against the return, volatility and drawdown series they combine. Volatility
 * is annualized by the square root of a 365-day year over the period. The resampling tests cover
 * linear interpolation onto a new grid and its failure kinds.
 */
#include <chrono>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "ombrelix/stats/resample_timeseries.hpp"
#include "ombrelix/stats/timeseries_metrics.hpp"

namespace ombrelix::stats {
namespace {

using std::chrono::hours;
using Days = std::chrono::days;

Timestamp at(Duration since_epoch) { return Timestamp{since_epoch}; }

// Copies a span into a vector so that whole series values compare with EXPECT_EQ.
std::vector<double> list(std::span<const double> x) { return {x.begin(), x.end()}; }

// Points sit at days 0, 1, 2, … after the epoch; the declared period can be left out to test the
// sampling checks.
Timeseries daily(std::vector<double> values, std::optional<Duration> sampling = Days(1)) {
    std::vector<Timestamp> ts;
    for (std::size_t i = 0; i < values.size(); ++i) ts.push_back(at(Days(static_cast<int>(i))));
    return Timeseries::create(std::move(ts), std::move(values), sampling).value();
}

TEST(FitToEnd, StampsEachReturnAtTheEndOfItsPeriod) {
    const auto returns = fit_to_end(daily({100, 110, 0, 5})).value();
    ASSERT_EQ(returns.len(), 3u);
    EXPECT_EQ(returns.timestamps()[0], at(Days(1)));
    EXPECT_EQ(returns.values()[0], 110.0 / 100.0 - 1.0);
    EXPECT_EQ(returns.values()[1], -1.0);
    // 5/0 − 1 is infinite, and the return is kept.
    EXPECT_TRUE(std::isinf(returns.values()[2]));  // no skipping of a zero price
    EXPECT_EQ(returns.sampling(), Days(1));
    EXPECT_TRUE(fit_to_end(daily({})).value().is_empty());
}

TEST(TimeseriesMetrics, AnnualizedReturnOverOneWindow) {
    const auto out = timeseries_annualized_return(daily({100, 110, 121}), Days(1), Days(2)).value();
    ASSERT_EQ(out.len(), 1u);
    EXPECT_EQ(out.timestamps()[0], at(Days(2)));
    // 1.21 over two days, raised to 365/2; the tolerance is relative because the value is huge.
    EXPECT_NEAR(out.values()[0], std::pow(1.21, 365.0 / 2.0) - 1.0, 1e-6 * std::pow(1.21, 182.5));
}

TEST(TimeseriesMetrics, VolatilityOfOneSampleWindowsIsNaN) {
    // A one-day window holds one return, whose sample deviation is NaN.
    const auto out = timeseries_volatility(daily({100, 110, 121}), Days(1), Days(1)).value();
    ASSERT_EQ(out.len(), 2u);
    EXPECT_TRUE(std::isnan(out.values()[0]));
    EXPECT_TRUE(std::isnan(out.values()[1]));
}

TEST(TimeseriesMetrics, VolatilityAnnualisesTheSampleDeviation) {
    const auto out = timeseries_volatility(daily({100, 110, 99, 108.9}), Days(1), Days(3)).value();
    ASSERT_EQ(out.len(), 1u);
    const std::vector<double> r = {110.0 / 100 - 1, 99.0 / 110 - 1, 108.9 / 99 - 1};
    const double m = (r[0] + r[1] + r[2]) / 3;
    const double sd = std::sqrt(((r[0] - m) * (r[0] - m) + (r[1] - m) * (r[1] - m) + (r[2] - m) * (r[2] - m)) / 2);
    // The sample deviation of the three returns, divided by n − 1 = 2, is scaled by sqrt(365) as
    // one over sqrt(day / year).
    EXPECT_DOUBLE_EQ(out.values()[0], sd / std::sqrt(86400.0 / 31536000.0));
}

TEST(TimeseriesMetrics, ZeroAndOverlongWindows) {
    const auto zero = timeseries_volatility(daily({100, 110, 121}), Days(1), Days(0)).value();
    ASSERT_EQ(zero.len(), 2u);  // the timestamps of the returns: all but the first
    EXPECT_EQ(zero.timestamps()[0], at(Days(1)));
    EXPECT_TRUE(std::isnan(zero.values()[1]));

    // Three prices give two returns, fewer than a four-day window needs, so the output is empty
    // but keeps its period.
    const auto empty = timeseries_max_drawdown(daily({100, 110, 121}), Days(1), Days(4)).value();
    EXPECT_TRUE(empty.is_empty());
    EXPECT_EQ(empty.sampling(), Days(1));
}

TEST(TimeseriesMetrics, SamplingChecks) {
    const auto undeclared = daily({100, 110, 121}, std::nullopt);
    EXPECT_EQ(timeseries_volatility(undeclared, Days(1), Days(1)).error().text(), "Incompatible sampling");
    // A 12-hour analysis period does not match the series' one-day period.
    EXPECT_EQ(timeseries_max_drawdown(daily({1, 2}), hours(12), Days(1)).error().text(), "Incompatible sampling");
    EXPECT_EQ(timeseries_calmar_ratio(undeclared, Days(1), Days(1), 0.0).error().text(), "Incompatible sampling");
    EXPECT_EQ(timeseries_sharpe_ratio(daily({1, 2, 3}), Days(1), hours(36), 0.0).error().text(),
              "rolling window duration must be an exact number of sampling period");
}

TEST(TimeseriesMetrics, MaxDrawdownIsANegativeFraction) {
    const auto four = timeseries_max_drawdown(daily({100, 80, 120, 60}), Days(1), Days(4)).value();
    ASSERT_EQ(four.len(), 1u);
    // The four prices peak at 120 and fall to 60, −0.5; drawdown windows count prices, not
    // returns.
    EXPECT_EQ(four.values()[0], -0.5);
    EXPECT_EQ(four.timestamps()[0], at(Days(3)));

    const auto one = timeseries_max_drawdown(daily({100, 80, 120, 60}), Days(1), Days(1)).value();
    // A one-price window cannot fall, so each of the four values is 0.
    EXPECT_EQ(list(one.values()), (std::vector<double>{0, 0, 0, 0}));
}

TEST(TimeseriesMetrics, SharpeOfConstantReturnsIsNotFinite) {
    // Doubling prices give returns of exactly 1, zero deviation and a ratio that is not finite.
    const auto out = timeseries_sharpe_ratio(daily({1, 2, 4, 8}), Days(1), Days(3), 0.0).value();
    ASSERT_EQ(out.len(), 1u);
    EXPECT_FALSE(std::isfinite(out.values()[0]));
}

TEST(TimeseriesMetrics, SharpeMatchesItsParts) {
    const auto prices = daily({100, 104, 101, 107, 103});
    const auto sharpe = timeseries_sharpe_ratio(prices, Days(1), Days(2), 0.02).value();
    const auto annual = timeseries_annualized_return(prices, Days(1), Days(2)).value();
    const auto vol = timeseries_volatility(prices, Days(1), Days(2)).value();
    ASSERT_EQ(sharpe.len(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(sharpe.timestamps()[i], annual.timestamps()[i]);
        EXPECT_DOUBLE_EQ(sharpe.values()[i], (annual.values()[i] - 0.02) / vol.values()[i]);
    }
}

TEST(TimeseriesMetrics, SortinoWithoutShortfallIsZero) {
    const auto out = timeseries_sortino_ratio(daily({100, 110, 121, 133}), Days(1), Days(2), 0.0).value();
    // With no shortfall the result is 0, where sortino_ratio on a list gives NaN.
    EXPECT_EQ(list(out.values()), (std::vector<double>{0, 0}));
}

TEST(TimeseriesMetrics, SortinoReadsGivenReturnsAsTheyAre) {
    const auto returns = daily({0.1, -0.2, 0.05});
    // The ReturnsTimeseries wrapper feeds the values in directly as returns, with no conversion
    // from prices.
    const auto out = timeseries_sortino_ratio(ReturnsTimeseries{returns}, Days(1), Days(3), 0.0).value();
    ASSERT_EQ(out.len(), 1u);
    const double annual = std::pow(1.1 * 0.8 * 1.05, 365.0 / 3.0) - 1.0;
    // Only −0.2 falls short; its square is divided by all three returns and then annualized.
    const double downside = std::sqrt(0.04 / 3.0) / std::sqrt(86400.0 / 31536000.0);
    EXPECT_DOUBLE_EQ(out.values()[0], annual / downside);
}

TEST(TimeseriesMetrics, CalmarPairsReturnWindowsWithPriceWindowsEndingTogether) {
    const auto prices = daily({100, 90, 120, 60, 90});
    const auto out = timeseries_calmar_ratio(prices, Days(1), Days(2), 0.0).value();
    const auto annual = timeseries_annualized_return(prices, Days(1), Days(2)).value();
    const auto drawdowns = timeseries_max_drawdown(prices, Days(1), Days(2)).value();
    ASSERT_EQ(out.len(), 3u);
    // Two-day windows over five prices give four drawdowns but only three return windows.
    ASSERT_EQ(drawdowns.len(), 4u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(out.timestamps()[i], drawdowns.timestamps()[i + 1]);
        // The first drawdown window has no return window ending with it, hence the offset of one;
        // dividing by the negated drawdown keeps the ratio's sign.
        EXPECT_EQ(out.values()[i], annual.values()[i] / -drawdowns.values()[i + 1]);
    }
}

TEST(ResampleTimeseries, InterpolatesOnTheNewGrid) {
    const auto two = Timeseries::create({at(hours(0)), at(hours(48))}, {0, 48}, std::nullopt).value();
    const auto out = resample_timeseries(two, Days(1)).value();
    EXPECT_EQ(list(out.values()), (std::vector<double>{0, 24, 48}));
    EXPECT_EQ(out.timestamps()[1], at(hours(24)));
    EXPECT_EQ(out.sampling(), Days(1));
}

TEST(ResampleTimeseries, SkippedSourcePointsTakeNoPart) {
    const auto series =
        Timeseries::create({at(hours(0)), at(hours(12)), at(hours(30)), at(hours(48))}, {0, 100, 30, 48}, std::nullopt)
            .value();
    const auto out = resample_timeseries(series, Days(1)).value();
    // The 24 h value lies on the line from the 0 h to the 48 h point; the points at 12 h and 30 h
    // play no part.
    EXPECT_EQ(list(out.values()), (std::vector<double>{0, 24, 48}));
}

TEST(ResampleTimeseries, EdgeCases) {
    const auto series = Timeseries::create({at(hours(0)), at(hours(5))}, {1, 2}, hours(5)).value();
    // A missing period returns a copy with no declared period.
    const auto copy = resample_timeseries(series, std::nullopt).value();
    EXPECT_EQ(list(copy.values()), list(series.values()));
    EXPECT_EQ(copy.sampling(), std::nullopt);

    const auto empty = Timeseries::create({}, {}, std::nullopt).value();
    EXPECT_EQ(resample_timeseries(empty, hours(1)).value().sampling(), hours(1));
    EXPECT_EQ(resample_timeseries(empty, hours(0)).error().text(), "Invalid negative sampling");
    EXPECT_EQ(resample_timeseries(series, hours(0)).error().text(), "Invalid negative sampling");
    EXPECT_EQ(resample_timeseries(series, std::chrono::microseconds(1500)).error().kind(),
              TimeseriesError::Kind::ResamplingNotWholeMillis);
    const auto long_span = Timeseries::create({at(hours(0)), at(hours(24 * 365 * 100))}, {1, 2}, std::nullopt).value();
    // A hundred years at 1 ms is over the point limit.
    EXPECT_EQ(resample_timeseries(long_span, std::chrono::milliseconds(1)).error().kind(),
              TimeseriesError::Kind::TooManyResampledPoints);
}

TEST(ResampleTimeseries, InterpolationTruncatesOffsetsToWholeSeconds) {
    const TimeseriesPoint lower{at(std::chrono::seconds(0)), 0.0};
    const TimeseriesPoint upper{at(std::chrono::seconds(10)), 10.0};
    // The 2.9 s offset truncates to 2 s of a 10 s span, which gives 2.
    EXPECT_EQ(interpolate_between(lower, upper, at(std::chrono::milliseconds(2900))), 2.0);
    EXPECT_EQ(interpolate_between(lower, upper, upper.timestamp), 10.0);
}

}  // namespace
}  // namespace ombrelix::stats
