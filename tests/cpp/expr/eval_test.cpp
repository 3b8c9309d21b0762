/*
 * Checks condition evaluation end to end: a condition is parsed and checked against sealed
 * parameters, then evaluated at a simulated block with a clock, the shared field registry and a
 * MetricHistory of recorded samples. SyntheticRun ties these together, so a test records samples
 * by block and then asks for an outcome string or for the value of a comparison's left side. The
 * cases cover current-value lookup, NaN arithmetic and short-circuit logic, clock-derived times
 * and aggregation windows, histories backed by a block provider, custom functions, the lazily
 * initialized ConditionCell, and deeply nested conditions run on a small stack.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "expr_fixture.hpp"
#include "ombrelix/expr/block_time.hpp"
#include "ombrelix/expr/collect_fields.hpp"
#include "ombrelix/expr/condition_cell.hpp"
#include "ombrelix/expr/evaluation.hpp"
#include "ombrelix/expr/grammar.hpp"
#include "ombrelix/simulator/simulation_clock.hpp"
#include "ombrelix/simulator/simulation_time.hpp"
#include "ombrelix/simulator/simulator_error.hpp"
#include "small_stack.hpp"

namespace ombrelix::expr {
namespace {

using num::Decimal;
using testing::dec;
using testing::field;

// A synthetic run from block 0 and the samples recorded so far.
class SyntheticRun {
public:
    // By default the time starts at block 0 on the synthetic chain; the historical-block test
    // passes a provider-backed time instead.
    explicit SyntheticRun(simulator::SimulationTime time = simulator::SimulationTime::make(0, 100'000'000))
        : time_(std::move(time)) {}

    void record(std::string_view name, std::uint64_t block, std::optional<Decimal> value) {
        // An ASSERT inside a void helper fails the test but returns only from this helper, so the
        // caller keeps running.
        ASSERT_TRUE(metrics.record(field(name), block, value));
    }
    // The same value at every block of [first, last].
    void record_each(std::string_view name, std::uint64_t first, std::uint64_t last, std::string_view value) {
        // Both ends are inclusive, so record_each(name, 1, 9, v) records nine samples.
        for (std::uint64_t b = first; b <= last; ++b) record(name, b, dec(value));
    }

    // Each call builds a fresh clock at `block`; the condition is checked against the same
    // parameters it is evaluated with, because evaluate rejects a condition whose parameter
    // signature differs.
    Result<bool, ExprError> eval(std::string_view text, std::uint64_t block, const SealedParameters& parameters) {
        const simulator::SimulationClock clock(time_, block);
        return evaluate(testing::condition(text, parameters), parameters, {clock, testing::registry(), metrics});
    }
    Result<bool, ExprError> eval(std::string_view text, std::uint64_t block) { return eval(text, block, parameters_); }
    // Folds the result into "true", "false" or the error text, so table cases compare a single
    // string.
    std::string outcome(std::string_view text, std::uint64_t block) {
        auto result = eval(text, block);
        return result ? (*result ? "true" : "false") : result.error().text();
    }
    // The value of the left side of a comparison.
    Result<Decimal, ExprError> value(std::string_view comparison, std::uint64_t block) {
        // std::get throws unless the whole condition is one comparison, so the text must not be
        // joined with AND, OR or NOT.
        const simulator::SimulationClock clock(time_, block);
        const Condition checked = testing::condition(comparison, parameters_);
        // Locals start empty: the left side of a plain condition reads no local variables.
        Locals locals;
        return eval_expression(*std::get<BooleanExpression::Comparison>(checked.tree.node).left, parameters_.internal(),
                               {clock, testing::registry(), metrics}, locals);
    }

    // Public so tests can record samples or add fields directly; every evaluation reads it through
    // the context.
    MetricHistory metrics;

private:
    simulator::SimulationTime time_;
    SealedParameters parameters_ = testing::sealed();
};

TEST(Eval, CurrentValues) {
    SyntheticRun run;
    // With no sample recorded at all, the field counts as absent from the simulation.
    EXPECT_EQ(run.outcome("pool.dex_spot > 1", 5), "Metric name pool.dex_spot does not exist in simulation");
    run.record("pool.dex_spot", 0, dec("2"));
    // Block 0 reads block 0's sample, block n the sample of block n - 1.
    EXPECT_EQ(run.outcome("pool.dex_spot > 1", 0), "true");
    EXPECT_EQ(run.outcome("pool.dex_spot > 1", 1), "true");
    // After samples for blocks 0 to 9, block 12 reads block 11, which has none; the error names 9
    // as the last available block.
    run.record_each("pool.dex_spot", 1, 9, "2");
    EXPECT_EQ(run.outcome("pool.dex_spot > 1", 12),
              "No metric pool.dex_spot available in block 11, last available in block 9");
    // The label value is printed back quoted in the error text.
    EXPECT_EQ(run.outcome("alice.pool.liquidity:{position=p1} < 100", 10),
              "Metric name alice.pool.liquidity:{position=\"p1\"} does not exist in simulation");
}

TEST(Eval, NumbersAndLogic) {
    SyntheticRun run;
    run.record("pool.dex_spot", 0, std::nullopt);  // absent: NaN
    // Each case is evaluated at block 1, so it reads block 0's NaN sample; 1 / 0 behaves as NaN,
    // making both orderings false.
    const struct {
        std::string_view text;
        std::string_view outcome;
    } cases[] = {
        {"1 / 0 > 0", "false"},
        {"1 / 0 < 0", "false"},
        {"2 ** 3 ** 2 = 512", "true"},
        {"1.50 = 1.5", "true"},
        {"0.1 + 0.2 = 0.3", "true"},
        {"1e28 * 10 > 0", "false"},  // overflow is NaN
        {"(-8) ** (1 / 3) > 0", "false"},
        {"pool.dex_spot = 1 OR pool.dex_spot < 1 OR pool.dex_spot >= 1", "false"},
        {"NOT pool.dex_spot = 1", "true"},
        // The side not needed is not evaluated, so its failure is never seen.
        {"false AND pool.liquidity > 0", "false"},
        {"true OR pool.liquidity > 0", "true"},
        {"true AND pool.liquidity > 0", "Metric name pool.liquidity does not exist in simulation"},
        {"ln(0) > 0 OR sqrt(-1) < 0", "false"},
    };
    // Streaming the text names the failing case in the test output.
    for (const auto& c : cases) EXPECT_EQ(run.outcome(c.text, 1), c.outcome) << c.text;

    // Ne (no text writes it) is true with NaN.
    Condition ne = testing::condition("pool.dex_spot = 1", testing::sealed());
    // The operator is patched into the parsed tree because no condition text produces Ne.
    std::get<BooleanExpression::Comparison>(ne.tree.node).op = ComparisonOperator::Ne;
    const simulator::SimulationTime time = simulator::SimulationTime::make(0, 10);
    const simulator::SimulationClock clock(time, 1);
    const SealedParameters parameters = testing::sealed();
    // The signature is set from the parameters passed to evaluate, which rejects a condition whose
    // signature does not match.
    ne.parameter_signature = parameters.signature();
    EXPECT_TRUE(evaluate(ne, parameters, {clock, testing::registry(), run.metrics}).value());
}

TEST(Eval, TimeFromTheClock) {
    SyntheticRun run;
    run.record("pool.dex_spot", 0, dec("1"));
    // A year of 12-second blocks.
    EXPECT_EQ(run.outcome("current_time = 1 AND last_update = 1", 2'628'000), "true");
    EXPECT_EQ(run.outcome("current_time = 0 AND last_update = 0", 0), "true");
    // Block 1 is 12,000 ms after genesis, divided by the 31,536,000,000 ms of a 365-day year.
    EXPECT_EQ(run.value("current_time > 0", 1).value(), Decimal::from_f64(12'000.0 / 31'536'000'000.0));
    // Exact times are counted in years, so 300,000 years in either direction falls outside the
    // representable dates.
    EXPECT_EQ(run.outcome("sum of pool.dex_spot between t=300000 and t > 0", 1),
              "Time reference outside the representable date range");
    EXPECT_EQ(run.outcome("sum of pool.dex_spot between t=-300000 and t > 0", 1),
              "Time reference outside the representable date range");
}

TEST(Eval, Windows) {
    SyntheticRun run;
    // Each sample's value is its block number, so a window's sum is the sum of its block numbers,
    // for example 0 to 10 giving 55 and a mean of 55 / 11 = 5.
    for (std::uint64_t b = 0; b <= 10; ++b) run.record("pool.dex_spot", b, Decimal::from_u64(b));
    const struct {
        std::string_view text;
        std::string_view value;
    } cases[] = {
        // Both bounds are inside: block 0 is t=0, block 10 the current time.
        {"sum of pool.dex_spot between t=0 and t > 0", "55"},
        {"sum of pool.dex_spot between t=0 and last_update > 0", "55"},
        {"mean of pool.dex_spot between t=0 and t > 0", "5"},
        // One minute is five blocks; the truncation to whole milliseconds keeps block 5.
        {"sum of pool.dex_spot between t=t-minutes(1) and t > 0", "45"},
        {"sum of pool.dex_spot between t=t-hours(1) and t > 0", "55"},
        // An exact time counts years from the first block: 5 blocks are 60 s.
        {"sum of pool.dex_spot between t=0.0000019025875190258751902587 and t > 0", "45"},
        {"last_value of pool.dex_spot between t=0 and t=0 > 0", "0"},
        // A window that begins after it ends is empty.
        {"sum of pool.dex_spot between t and t=0 > 0", "0"},
        {"mean of pool.dex_spot between t and t=0 > 0", "NaN"},
        {"max of pool.dex_spot between t and t=0 > 0", "NaN"},
    };
    for (const auto& c : cases) {
        // An evaluation error stops the loop and prints its text instead of comparing a missing
        // value.
        auto value = run.value(c.text, 10);
        ASSERT_TRUE(value) << c.text << ": " << value.error().text();
        EXPECT_EQ(value->to_string(), c.value) << c.text;
    }
    // An exact time holding NaN is the first block's time.
    Condition nan_end = testing::condition("sum of pool.dex_spot between t=0 and t=0 = 0", testing::sealed());
    auto& aggregation =
        std::get<Expression::Aggregation>(std::get<BooleanExpression::Comparison>(nan_end.tree.node).left->node);
    // Patched in after parsing, since the text cannot hold NaN; the window becomes [block 0, block
    // 0], whose sum is block 0's value 0, so "= 0" holds.
    aggregation.window.end = TimeReference::ExactTime{Decimal::nan()};
    const simulator::SimulationTime time = simulator::SimulationTime::make(0, 100);
    const simulator::SimulationClock clock(time, 10);
    const SealedParameters parameters = testing::sealed();
    nan_end.parameter_signature = parameters.signature();
    EXPECT_TRUE(evaluate(nan_end, parameters, {clock, testing::registry(), run.metrics}).value());
}

TEST(Eval, DelayedReferenceLandsOnTheYearFraction) {
    // A day before block 7,200 (a day of 12-second blocks) is block 0, up to the truncation of the
    // floating-point year arithmetic to whole milliseconds.
    const simulator::SimulationTime time = simulator::SimulationTime::make(0, 10'000);
    const simulator::SimulationClock clock(time, 7'200);
    const TimeReference day = TimeReference::DelayedCurrentTime{{TimeDelay::Unit::Days, 1}};
    const auto begin = reference_time(day, clock).value();
    // Seven thousand two hundred 12-second blocks make 86,400 s; one day, 1/365 of a year, is then
    // subtracted in the same floating-point year units the code uses.
    const double years = (7'200.0 * 12'000.0 / 31'536'000'000.0) - 1.0 / 365.0;
    // Truncation to whole milliseconds mirrors the conversion under test, so the expected offset
    // may fall just short of 0 ms.
    const auto milliseconds = static_cast<std::int64_t>(years * 31'536'000'000.0);
    EXPECT_EQ(epoch_nanoseconds(begin) - epoch_nanoseconds(simulator::kSyntheticGenesisTime),
              static_cast<__int128>(milliseconds) * 1'000'000);
}

TEST(Eval, HistoriesOfHistoricalBlocks) {
    using simulator::CachedBlock;
    const record::UtcDateTime t0{1'700'000'000, 0};
    // Blocks 101 and 102 share a time: their samples make no series.
    simulator::DalvorinBlockProvider provider{{CachedBlock{100, t0}, CachedBlock{101, {t0.seconds + 12, 0}},
                                               CachedBlock{102, {t0.seconds + 12, 0}},
                                               CachedBlock{103, {t0.seconds + 30, 0}}}};
    // The simulation runs from block 100 to 110, with timestamps supplied by the four cached
    // blocks.
    const simulator::SimulationTime time{core::BlockNumber{100}, core::BlockNumber{110}, provider};
    SyntheticRun run(time);
    // A sample at block 99 lies before the provider's first block, so its timestamp cannot be
    // looked up when the window is built.
    run.record("pool.dex_spot", 99, dec("1"));
    EXPECT_EQ(run.outcome("sum of pool.dex_spot between t=0 and t > 0", 103),
              "Cannot retrieve block info before first known block");

    SyntheticRun regular(time);
    regular.record("pool.dex_spot", 100, dec("1"));
    regular.record("pool.dex_spot", 101, dec("2"));
    // At block 102 the window holds only blocks 100 and 101, whose times differ, so their sum 1 +
    // 2 = 3 is computed.
    EXPECT_EQ(regular.outcome("sum of pool.dex_spot between t=0 and t = 3", 102), "true");
    regular.record("pool.dex_spot", 102, dec("3"));
    // Once block 102 has a sample, the series holds two samples at the same second and is
    // rejected.
    EXPECT_EQ(regular.outcome("sum of pool.dex_spot between t=0 and t > 0", 103),
              "Timestamps should be in increasing order");
}

TEST(Eval, MetricHistoryRecords) {
    MetricHistory history;
    const auto dex_spot = field("pool.dex_spot");
    ASSERT_TRUE(history.record(dex_spot, 3, dec("1")));
    ASSERT_TRUE(history.record(dex_spot, 3, dec("2")));  // the same block replaces
    // An absent value is stored as a NaN sample, not skipped.
    ASSERT_TRUE(history.record(dex_spot, 5, std::nullopt));
    // Samples must arrive in non-decreasing block order; replacing the newest block is allowed,
    // going back is not.
    EXPECT_EQ(history.record(dex_spot, 4, dec("1")).error().text(),
              "sample of block 4 is older than the newest, block 5");
    const auto samples = history.find(dex_spot)->samples();
    ASSERT_EQ(samples.size(), 2u);
    EXPECT_EQ(samples[0], (MetricSample{3, dec("2")}));
    EXPECT_EQ(samples[1].block, 5u);
    EXPECT_TRUE(samples[1].value.is_nan());

    // A field known without samples: no current value, an empty history.
    SyntheticRun run;
    // The field is registered but has no samples.
    run.metrics.add_field(field("pool.liquidity"));
    EXPECT_EQ(run.outcome("pool.liquidity > 0", 1), "Metric name pool.liquidity does not exist in simulation");
    // A sum over an empty history is zero, while reading the current value fails.
    EXPECT_EQ(run.value("sum of pool.liquidity between t=0 and t > 0", 1).value(), Decimal());
}

// f(x, y) returns x when x > y; g(x) assigns only in one branch; h() reads a variable never set; r() calls
// itself.
CustomFunctions custom_functions() {
    // Builds a reference to a local variable or parameter by name.
    auto local = [](std::string name) {
        return Expression(Expression::Identifier{IdentifierKind::Local{std::move(name)}});
    };
    // Heap-allocated form for operands of comparisons and arithmetic.
    auto local_ptr = [&](std::string name) { return Expression::make(local(std::move(name))); };
    CustomFunctions functions;

    std::vector<Statement> then_branch;
    then_branch.emplace_back(Statement::Return{local("x")});
    std::vector<Statement> f_body;
    // The else branch is empty, so when x <= y the body ends without a Return and the call fails
    // with "No return on path".
    f_body.emplace_back(Statement::IfElse{
        BooleanExpression(BooleanExpression::Comparison{ComparisonOperator::Gt, local_ptr("x"), local_ptr("y")}),
        std::move(then_branch),
        {}});
    functions.emplace("f", CustomFunction{"f", {"x", "y"}, std::move(f_body)});

    std::vector<Statement> assign;
    assign.emplace_back(Statement::Assign{"z", Expression(Expression::Literal{dec("1")})});
    std::vector<Statement> g_body;
    // z is assigned only when x > 0, so g(-3) reads an unset local.
    g_body.emplace_back(
        Statement::IfElse{BooleanExpression(BooleanExpression::Comparison{
                              ComparisonOperator::Gt, local_ptr("x"), Expression::make(Expression::Literal{dec("0")})}),
                          std::move(assign),
                          {}});
    g_body.emplace_back(
        Statement::Return{Expression(Expression::Arithmetic{ArithmeticOperator::Mul, local_ptr("z"), local_ptr("x")})});
    functions.emplace("g", CustomFunction{"g", {"x"}, std::move(g_body)});

    std::vector<Statement> h_body;
    // h takes no parameters, so y is never bound.
    h_body.emplace_back(Statement::Return{local("y")});
    functions.emplace("h", CustomFunction{"h", {}, std::move(h_body)});

    std::vector<Statement> r_body;
    // r calls itself without a base case; the evaluator stops it at a call depth of 64.
    r_body.emplace_back(Statement::Return{Expression(Expression::Call{"r", {}})});
    functions.emplace("r", CustomFunction{"r", {}, std::move(r_body)});
    return functions;
}

TEST(Eval, CustomFunctions) {
    SyntheticRun run;
    const SealedParameters parameters = testing::sealed(custom_functions());
    // Evaluates with the parameters holding these functions instead of the run's default
    // parameters, which have none.
    auto outcome = [&](std::string_view text) {
        auto result = run.eval(text, 1, parameters);
        return result ? (*result ? std::string("true") : std::string("false")) : result.error().text();
    };
    EXPECT_EQ(outcome("f(2, 1) = 2"), "true");
    EXPECT_EQ(outcome("f(1, 2) = 2"), "No return on path");
    EXPECT_EQ(outcome("g(3) = 3"), "true");
    EXPECT_EQ(outcome("g(-3) = 3"), "Undefined local variable 'z");
    EXPECT_EQ(outcome("h() = 3"), "Undefined local variable 'y");
    EXPECT_EQ(outcome("r() = 3"), "Custom function call depth exceeds 64");

    const simulator::SimulationTime time = simulator::SimulationTime::make(0, 10);
    const simulator::SimulationClock clock(time, 1);
    const std::vector<Decimal> one{dec("1")};
    // Calling f directly skips condition checking, so the argument count is checked when the
    // function is called.
    EXPECT_EQ(call_custom_function(parameters.internal().custom_functions.at("f"), one, parameters.internal(),
                                   {clock, testing::registry(), run.metrics})
                  .error()
                  .text(),
              "Invalid number of parameter for `f`; found 1, expected 2");
}

TEST(Eval, ConditionCell) {
    SyntheticRun run;
    run.record("pool.dex_spot", 0, dec("2"));
    const simulator::SimulationTime time = simulator::SimulationTime::make(0, 10);
    const simulator::SimulationClock clock(time, 1);
    const EvaluationContext context{clock, testing::registry(), run.metrics};

    // Parsing and checking are deferred: initialized() stays null until eval or ensure_initialized
    // runs.
    ConditionCell cell("pool.dex_spot > 1 AND mean of pool.dex_spot between t=t-days(1) and t > 1");
    EXPECT_EQ(cell.initialized(), nullptr);
    EXPECT_TRUE(cell.eval(context).value());
    ASSERT_NE(cell.initialized(), nullptr);
    // The field appears in both a current read and an aggregation, but it is collected once, as a
    // timeseries.
    EXPECT_EQ(cell.initialized()->fields,
              (std::vector<RequiredField>{{RequiredField::Kind::Timeseries, field("pool.dex_spot")}}));
    EXPECT_EQ(cell.initialized()->sealed.internal().start_date, simulator::kSyntheticGenesisTime);

    ConditionCell broken("pool.dex_spot >");
    EXPECT_EQ(broken.ensure_initialized(clock, testing::registry()).error().text(),
              "error at 1:16: expected one of \"(\", composed identifier, expression, float, identifier");
    // After a failed initialization, eval reports that the cell is not initialized and chains the
    // parse error as the cause.
    auto failed = broken.eval(context);
    EXPECT_EQ(failed.error().text(),
              "Condition is not initialized. Call ensure_initialized first or use eval with a context.");
    EXPECT_EQ(failed.error().to_error().full_chain(),
              "Condition is not initialized. Call ensure_initialized first or use eval with a context.: error at 1:16: "
              "expected one of \"(\", composed identifier, expression, float, identifier");
    EXPECT_EQ(broken.initialized(), nullptr);

    // Evaluated with parameters sealed at another start.
    const SealedParameters later = testing::sealed({}, {simulator::kSyntheticGenesisTime.seconds + 12, 0});
    EXPECT_EQ(evaluate(cell.initialized()->condition, later, context).error().text(),
              "Invalid parameter signature; parameters could be corrupted");
}

std::string repeat(std::string_view piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

// Conditions nested as deep as the grammar allows are parsed, checked, collected, evaluated, printed and
// destroyed without exhausting a small stack.
TEST(Eval, DeepConditionsOnASmallStack) {
    // Each iteration adds two AND terms, making 1 + 450 × 2 comparisons in one chain.
    std::string chain = "pool.dex_spot > 1";  // 900 links, 900 levels
    for (int i = 0; i < 450; ++i) chain += " AND (1 + 2 * pool.dex_spot) ** 2 > 1 AND NOT pool.dex_spot < 1";
    const std::string texts[] = {
        chain,
        "pool.dex_spot > 1" + repeat(" AND pool.dex_spot > 1", 1000),
        repeat("(", 1000) + "pool.dex_spot > 1" + repeat(")", 1000),
        repeat("NOT ", 1000) + "pool.dex_spot > 1",
        repeat("abs(", 1000) + "pool.dex_spot" + repeat(")", 1000) + " > 1",
        repeat("abs(2 ** ", 500) + "pool.dex_spot" + repeat(")", 500) + " > 1",
        "1 < pool.dex_spot" + repeat(" - 1", 1000),
    };
    SyntheticRun run;
    run.record("pool.dex_spot", 0, dec("2"));
    const simulator::SimulationTime time = simulator::SimulationTime::make(0, 10);
    // Everything, including destruction of each cell, runs inside the callback, so any recursive
    // step that is too deep would overflow the reduced stack.
    testing::run_on_small_stack([&] {
        const simulator::SimulationClock clock(time, 1);
        for (const std::string& text : texts) {
            ConditionCell cell(text);
            auto result = cell.eval({clock, testing::registry(), run.metrics});
            ASSERT_TRUE(result) << text.substr(0, 40) << ": " << result.error().text();
            // Every text mentions only pool.dex_spot, so exactly one field is collected.
            EXPECT_EQ(cell.initialized()->fields.size(), 1u);
            // Printing the tree is also exercised at depth.
            EXPECT_FALSE(cell.initialized()->condition.tree.debug_text().empty());
        }
    });
}

}  // namespace
}  // namespace ombrelix::expr
