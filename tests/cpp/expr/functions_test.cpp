/*
 * Checks the function tables used by conditions. Scalar functions are looked up by name and
 * argument count and applied to Decimals; vector application maps a scalar function over
 * equal-length lists; metric functions reduce a stats::Timeseries to a double or an error. The
 * last test reaches the same functions through aggregation evaluation over a MetricHistory,
 * covering daily resampling, the per-sample mapping of a one-argument function, and lookup
 * failures. The helpers look up a function, fail the test when it is missing, and then apply it.
 */
#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "expr_fixture.hpp"
#include "ombrelix/base/internal_fault.hpp"
#include "ombrelix/expr/evaluation.hpp"
#include "ombrelix/expr/metric_functions.hpp"
#include "ombrelix/expr/scalar_functions.hpp"
#include "ombrelix/expr/vector_functions.hpp"
#include "ombrelix/simulator/simulation_clock.hpp"
#include "ombrelix/simulator/simulation_time.hpp"

namespace ombrelix::expr {
namespace {

using num::Decimal;
using testing::dec;

// Expected results use NaN for "no value"; expect_same treats two NaNs as equal.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

Decimal scalar(std::string_view name, std::vector<Decimal> arguments) {
    // Lookup depends on the argument count as well as the name, so "ln" with two arguments is
    // undefined.
    auto function = lookup_scalar_function(name, arguments.size());
    EXPECT_TRUE(function) << name;
    return (*function)->apply(arguments);
}

// Daily values from 2023-01-01, declaring a sampling of one day when asked.
stats::Timeseries series(std::vector<double> values, bool daily = false) {
    std::vector<stats::Timestamp> times;
    for (std::size_t i = 0; i < values.size(); ++i) {
        times.push_back(stats::Timestamp(std::chrono::seconds(1'672'531'200 + 86'400 * static_cast<std::int64_t>(i))));
    }
    std::optional<stats::Duration> sampling;
    // Rolling metrics need the declared one-day sampling; without it they fail with "Inconsistent
    // sampling".
    if (daily) sampling = std::chrono::seconds(86'400);
    return stats::Timeseries::create(std::move(times), std::move(values), sampling).value();
}

Result<double, ExprError> metric(std::string_view name, const stats::Timeseries& input) {
    auto function = lookup_metric_function(name);
    EXPECT_TRUE(function) << name;
    return (*function)->apply(input);
}

// Same value, or both NaN.
void expect_same(double actual, double expected, std::string_view what) {
    // NaN never compares equal, so it is checked separately.
    if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(actual)) << what << ": " << actual;
    } else {
        EXPECT_DOUBLE_EQ(actual, expected) << what;
    }
}

TEST(Functions, Scalar) {
    const Decimal nan = Decimal::nan();
    // Compared with a tolerance because the logarithm is computed in floating point.
    EXPECT_NEAR(scalar("log", {dec("8"), dec("2")}).to_f64(), 3.0, 1e-15);
    const struct {
        std::string_view name;
        std::vector<Decimal> arguments;
        std::string_view result;
    } cases[] = {
        {"log", {dec("8"), dec("1")}, "NaN"},
        {"min", {dec("2"), nan}, "NaN"},
        {"min", {dec("2"), dec("1.0")}, "1.0"},
        {"min", {dec("1.0"), dec("1.00")}, "1.0"},  // the first on equality
        {"max", {dec("1.0"), dec("1.00")}, "1.0"},
        {"max", {dec("-2"), dec("3")}, "3"},
        {"sqrt", {dec("-1")}, "NaN"},
        {"sqrt", {dec("2.25")}, "1.5"},
        {"ln", {dec("0")}, "NaN"},
        {"ln", {dec("1")}, "0"},
        {"log10", {dec("1000")}, "3"},
        {"abs", {dec("-2.50")}, "2.50"},
        {"exp", {dec("0")}, "1"},
        {"exp", {dec("1000")}, "NaN"},
        {"pow", {dec("2"), dec("10")}, "1024"},
        {"pow", {dec("-8"), dec("0.5")}, "NaN"},
        {"erf", {dec("0")}, "0"},
        {"normal_cdf", {dec("0")}, "0.5"},
        {"@uniswap_v3_tick_to_spot", {dec("0")}, "1"},
        {"@uniswap_v3_tick_to_spot", {dec("2")}, "1.00020001"},
        {"@uniswap_v3_tick_to_spot", {nan}, "NaN"},
    };
    for (const auto& c : cases) EXPECT_EQ(scalar(c.name, c.arguments).to_string(), c.result) << c.name;

    EXPECT_EQ(lookup_scalar_function("ln", 2).error().text(), "Undefined scalar function 'ln' (with 2 arguments)");
    // Names are case-sensitive.
    EXPECT_EQ(lookup_scalar_function("Ln", 1).error().text(), "Undefined scalar function 'Ln' (with 1 arguments)");
}

TEST(Functions, Vector) {
    const ScalarFunction& sqrt = *lookup_scalar_function("sqrt", 1).value();
    const std::vector<std::vector<Decimal>> lists{{dec("4"), dec("-1"), Decimal::nan()}};
    // Each element is mapped separately; a negative input or NaN yields NaN in its place.
    const std::vector<Decimal> roots = apply_vector_function(sqrt, lists);
    ASSERT_EQ(roots.size(), 3u);
    EXPECT_EQ(roots[0].to_string(), "2");
    EXPECT_TRUE(roots[1].is_nan() && roots[2].is_nan());

    const ScalarFunction& min = *lookup_scalar_function("min", 2).value();
    const std::vector<std::vector<Decimal>> uneven{{dec("1")}, {}};
    // Lists of different lengths are an internal fault, not an expression error.
    EXPECT_THROW((void)apply_vector_function(min, uneven), InternalFault);
}

TEST(Functions, Metric) {
    const struct {
        std::string_view name;
        std::vector<double> values;
        double result;
    } cases[] = {
        {"min", {2, kNaN, 1}, 1},    {"max", {2, kNaN, 1}, 2},
        {"max", {kNaN, kNaN}, kNaN}, {"max", {}, kNaN},
        {"sum", {1, 2, 3.5}, 6.5},   {"mean", {1, 2, 3}, 2},
        {"mean", {}, kNaN},          {"return", {100, 110}, 0.1},
        {"return", {100}, kNaN},     {"abs_return", {110, 100}, 10},
        {"abs_return", {100}, kNaN}, {"last_value", {1, 7}, 7},
        {"last_value", {}, kNaN},
    };
    for (const auto& c : cases) expect_same(metric(c.name, series(c.values)).value(), c.result, c.name);
    const double empty_sum = metric("sum", series({})).value();
    // The empty sum is negative zero, which compares equal to 0.0 but has its sign bit set.
    EXPECT_TRUE(empty_sum == 0.0 && std::signbit(empty_sum));

    // Rolling metrics over one window spanning the whole daily series.
    for (std::string_view name : {"volatility", "sharpe_ratio", "sortino_ratio", "calmar_ratio"}) {
        expect_same(metric(name, series({100}, true)).value(), kNaN, name);
        expect_same(metric(name, series({}, true)).value(), kNaN, name);
        EXPECT_EQ(metric(name, series({100, 101})).error().text(), "Inconsistent sampling") << name;
    }
    // A single value has no decline, so its drawdown is 0 rather than NaN.
    expect_same(metric("max_drawdown", series({100}, true)).value(), 0, "max_drawdown");
    expect_same(metric("max_drawdown", series({}, true)).value(), kNaN, "max_drawdown");
    // The peak 120 falls to 90, giving (90 - 120) / 120 = -0.25.
    expect_same(metric("max_drawdown", series({100, 120, 90, 110}, true)).value(), -0.25, "max_drawdown");
    const double volatility = metric("volatility", series({100, 110, 99}, true)).value();
    const double r1 = 0.1, r2 = 99.0 / 110.0 - 1.0, mean = (r1 + r2) / 2;
    // Volatility is the sample standard deviation of daily returns (divided by n - 1 = 1),
    // annualized by 365.
    EXPECT_NEAR(volatility, std::sqrt(((r1 - mean) * (r1 - mean) + (r2 - mean) * (r2 - mean)) / 1.0 * 365.0), 1e-12);

    EXPECT_EQ(metric("ewma", series({1}, true)).error().text(), "function ewma not yet implemented");
    EXPECT_EQ(lookup_metric_function("median").error().text(), "Undefined metric function 'median'");
    EXPECT_EQ(lookup_metric_function("Mean").error().text(), "Undefined metric function 'Mean'");
}

// Aggregations through evaluation: the daily resampling of the history and the per-sample mapping.
TEST(Functions, InAggregations) {
    // One sample per 12-second block for 3 days and a bit; the value is the day count plus one.
    const simulator::SimulationTime time = simulator::SimulationTime::make(0, 100'000);
    MetricHistory history;
    const auto dex_spot = testing::field("pool.dex_spot");
    constexpr std::uint64_t kBlocksPerDay = 7'200;
    for (std::uint64_t b = 0; b <= 3 * kBlocksPerDay; ++b) {
        ASSERT_TRUE(history.record(dex_spot, b, Decimal::from_u64(1 + b / kBlocksPerDay)));
    }
    const SealedParameters parameters = testing::sealed();
    // A day of 7,200 blocks before block 21,601 is block 14,401, the start of the last-day window
    // below.
    const simulator::SimulationClock clock(time, 3 * kBlocksPerDay + 1);
    const EvaluationContext context{clock, testing::registry(), history};
    auto value = [&](std::string_view comparison) {
        const Condition checked = testing::condition(comparison, parameters);
        Locals locals;
        return eval_expression(*std::get<BooleanExpression::Comparison>(checked.tree.node).left, parameters.internal(),
                               context, locals);
    };
    // The daily grid holds days 0 to 3 at values 1 to 4.
    EXPECT_DOUBLE_EQ(value("max_drawdown of pool.dex_spot between t=0 and t > 0")->to_f64(), 0.0);
    const double volatility = value("volatility of pool.dex_spot between t=0 and t > 0")->to_f64();
    // Daily returns from 1 to 2, 2 to 3 and 3 to 4; their sample variance divides by 3 - 1 = 2.
    const double r[] = {1.0, 0.5, 1.0 / 3.0};
    const double mean = (r[0] + r[1] + r[2]) / 3;
    double squares = 0;
    for (double x : r) squares += (x - mean) * (x - mean);
    EXPECT_NEAR(volatility, std::sqrt(squares / 2 * 365), 1e-9);
    EXPECT_EQ(value("ewma of pool.dex_spot between t=0 and t > 0").error().text(), "function ewma not yet implemented");
    // The last day's samples: blocks 14,401 to 21,600, valued 3 but the last one.
    EXPECT_EQ(value("mean of pool.dex_spot between t=t-days(1) and t > 0")->to_f64(), (7'199.0 * 3 + 4) / 7'200);

    // ln of each sample, then their sum over the last day.
    Condition mapped = testing::condition("sum of pool.dex_spot between t=t-days(1) and t > 0", parameters);
    auto& aggregation =
        std::get<Expression::Aggregation>(std::get<BooleanExpression::Comparison>(mapped.tree.node).left->node);
    // Wrapping the identifier in a one-argument call applies ln to each sample before the sum.
    aggregation.metric = MetricArgument(MetricArgument::Call1{"ln", aggregation.metric.identifier()});
    Locals locals;
    auto lns = eval_expression(*std::get<BooleanExpression::Comparison>(mapped.tree.node).left, parameters.internal(),
                               context, locals);
    ASSERT_TRUE(lns) << lns.error().text();
    EXPECT_NEAR(lns->to_f64(), 7'199 * std::log(3.0) + std::log(4.0), 1e-9);

    // log needs two arguments, so the one-argument mapping fails at lookup during evaluation.
    aggregation.metric = MetricArgument(MetricArgument::Call1{"log", aggregation.metric.identifier()});
    EXPECT_EQ(eval_expression(*std::get<BooleanExpression::Comparison>(mapped.tree.node).left, parameters.internal(),
                              context, locals)
                  .error()
                  .text(),
              "Undefined scalar function 'log' (with 1 arguments)");
}

}  // namespace
}  // namespace ombrelix::expr
