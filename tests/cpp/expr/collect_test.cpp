/*
 * Runs `collect_fields` on checked conditions and compares the resulting lists of required fields.
 * Each field is marked Instant when read directly or Timeseries when aggregated. Fields are listed
 * in order of first appearance, duplicates are merged, and the clock fields are left out. When one
 * field is aggregated over different windows, the first window is kept and a message is logged.
 * The tests read that message from the captured log. Custom function bodies are walked for fields
 * as well, and parameters signed differently from the ones used for checking are refused.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "expr_fixture.hpp"
#include "ombrelix/expr/collect_fields.hpp"
#include "ombrelix/expr/grammar.hpp"
#include "ombrelix/fields/global_field.hpp"
#include "support/log_capture.hpp"

namespace ombrelix::expr {
namespace {

using testing::field;
using RF = RequiredField;

// Compared for exact equality with each captured message, so this text must match the logged
// message character for character.
constexpr std::string_view kSeveralWindows = "Naive implementation of CollectSimulatorFields::into_vec may need update";

// Checks and collects in one step, and reports a collection error as a non-fatal test failure
// carrying its text.
std::vector<RequiredField> required(std::string_view text, const SealedParameters& parameters) {
    auto collected = collect_fields(testing::condition(text, parameters), parameters);
    EXPECT_TRUE(collected) << collected.error().text();
    return required_fields(*collected);
}

Expression field_node(std::string_view name) {
    return Expression(Expression::Identifier{IdentifierKind::Field{field(name)}});
}

// Expects a comparison with an aggregation on its left side; `std::get` throws for any other
// shape.
Expression::Aggregation& aggregation_of(BooleanExpression& tree) {
    return std::get<Expression::Aggregation>(std::get<BooleanExpression::Comparison>(tree.node).left->node);
}

// `take` drains the captured lines, so each call sees only the lines logged since the previous
// `take`.
bool logged_several_windows() {
    const auto lines = test_support::LogCapture::instance().take();
    return std::any_of(lines.begin(), lines.end(), [](const auto& line) { return line.message == kSeveralWindows; });
}

TEST(Collect, FieldsOfConditions) {
    const SealedParameters parameters = testing::sealed();
    const auto dex_spot = field("pool.dex_spot");
    const auto liquidity = field("alice.pool.liquidity:{position=p1}");
    const auto market_spot = field("common.market_spot:{pair=\"WETH/USDC\"}");
    const struct {
        std::string_view text;
        std::vector<RequiredField> fields;
    } cases[] = {
        {"1 > 0 AND true", {}},
        {"pool.dex_spot > 1 AND pool.dex_spot < 2", {{RF::Kind::Instant, dex_spot}}},
        {"pool.dex_spot > mean of pool.dex_spot between t=t-days(1) and t", {{RF::Kind::Timeseries, dex_spot}}},
        {"pool.dex_spot > 1.5 AND mean of common.market_spot:{pair=\"WETH/USDC\"} between t=t-days(1) and t > 1000 OR "
         "NOT alice.pool.liquidity:{position=p1} < 100",
         {{RF::Kind::Instant, dex_spot}, {RF::Kind::Timeseries, market_spot}, {RF::Kind::Instant, liquidity}}},
        // The clock's fields are never recorded.
        {"current_time > 1 OR last_update > 2", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(required(c.text, parameters), c.fields) << c.text;
}

TEST(Collect, SeveralWindowsOfOneField) {
    const SealedParameters parameters = testing::sealed();
    (void)test_support::LogCapture::instance().take();
    // The test expects "t-days(1)" and "t-1/365" to count as one window, so nothing is logged.
    EXPECT_EQ(required("max of pool.dex_spot between t=t-days(1) and t > min of pool.dex_spot between t=t-1/365 and t",
                       parameters),
              (std::vector<RequiredField>{{RF::Kind::Timeseries, field("pool.dex_spot")}}));
    EXPECT_FALSE(logged_several_windows());

    const std::string two_windows =
        "max of pool.dex_spot between t=t-days(1) and t > min of pool.dex_spot between t=t-days(2) and t";
    auto collected = collect_fields(testing::condition(two_windows, parameters), parameters);
    ASSERT_TRUE(collected);
    ASSERT_EQ(collected->size(), 1u);
    ASSERT_TRUE((*collected)[0].window);
    // Windows of one and two days collapse into a single entry that keeps the first window, the
    // one-day window.
    EXPECT_EQ((*collected)[0].window->begin,
              TimeReference(TimeReference::DelayedCurrentTime{{TimeDelay::Unit::Days, 1}}));
    EXPECT_TRUE(logged_several_windows());

    // Exact times holding NaN equal nothing, so two windows that look alike are two windows.
    Condition nan_windows = testing::condition(
        "max of pool.dex_spot between t=0 and t > min of pool.dex_spot between t=0 and t", parameters);
    auto& outer = std::get<BooleanExpression::Comparison>(nan_windows.tree.node);
    for (auto* side : {outer.left.get(), outer.right.get()}) {
        // Sets both windows to start at a NaN exact time. NaN is unequal to itself, so the windows
        // compare unequal and the message is logged.
        std::get<Expression::Aggregation>(side->node).window.begin = TimeReference::ExactTime{num::Decimal::nan()};
    }
    ASSERT_TRUE(collect_fields(nan_windows, parameters));
    EXPECT_TRUE(logged_several_windows());
}

TEST(Collect, GlobalFieldAggregatedIsNotListed) {
    const SealedParameters parameters = testing::sealed();
    Condition checked = testing::condition("mean of pool.dex_spot between t and t > 0", parameters);
    // The clock field current_time is aggregated here, and the collected list stays empty.
    aggregation_of(checked.tree).metric =
        MetricArgument(MetricArgument::Identifier{IdentifierKind::Field{field("current_time")}});
    EXPECT_EQ(collect_fields(checked, parameters).value(), std::vector<CollectedField>{});
}

TEST(Collect, CustomFunctionBodies) {
    // f(x) = if x > pool.dex_spot { return pool.liquidity } else { y = alice.pool.liquidity:{position=p1}; return f(y)
    // }
    std::vector<Statement> then_branch;
    then_branch.emplace_back(Statement::Return{field_node("pool.liquidity")});
    std::vector<Statement> else_branch;
    else_branch.emplace_back(Statement::Assign{"y", field_node("alice.pool.liquidity:{position=p1}")});
    std::vector<Expression> recursion;
    recursion.emplace_back(Expression::Identifier{IdentifierKind::Local{"y"}});
    else_branch.emplace_back(Statement::Return{Expression(Expression::Call{"f", std::move(recursion)})});
    std::vector<Statement> body;
    body.emplace_back(Statement::IfElse{
        BooleanExpression(BooleanExpression::Comparison{
            ComparisonOperator::Gt, Expression::make(Expression::Identifier{IdentifierKind::Local{"x"}}),
            Expression::make(Expression::Identifier{IdentifierKind::Field{field("pool.dex_spot")}})}),
        std::move(then_branch), std::move(else_branch)});
    CustomFunctions functions;
    functions.emplace("f", CustomFunction{"f", {"x"}, std::move(body)});
    const SealedParameters parameters = testing::sealed(std::move(functions));

    // The call's argument is listed first. The body follows in order: the if-condition's field,
    // the then-branch return, and the else-branch assignment. The recursive call to f adds nothing
    // and does not loop.
    EXPECT_EQ(required("f(pool.current_tick) > 0", parameters),
              (std::vector<RequiredField>{{RF::Kind::Instant, field("pool.current_tick")},
                                          {RF::Kind::Instant, field("pool.dex_spot")},
                                          {RF::Kind::Instant, field("pool.liquidity")},
                                          {RF::Kind::Instant, field("alice.pool.liquidity:{position=p1}")}}));
}

TEST(Collect, OtherParametersAreRefused) {
    const SealedParameters parameters = testing::sealed();
    // Twelve seconds later gives a different signature, so a condition checked against
    // `parameters` is refused.
    const SealedParameters later = testing::sealed({}, {simulator::kSyntheticGenesisTime.seconds + 12, 0});
    const Condition checked = testing::condition("pool.dex_spot > 1", parameters);
    EXPECT_EQ(collect_fields(checked, later).error().text(),
              "Invalid parameter signature; parameters could be corrupted");
}

}  // namespace
}  // namespace ombrelix::expr
