/*
 * Runs `check_and_promote` through the fixture's parsing and sealing helpers. It covers four
 * things: the exact error texts for bad conditions, the conditions that pass, how identifiers
 * resolve to locals or fields, and how sealed parameters are signed. `custom_functions` supplies f
 * with two parameters and g with none, so the tests can call custom functions with the right and
 * the wrong number of arguments. `error_text` returns "checked" on success, and otherwise the
 * error message that the Failures table compares.
 */
#include <string>

#include <gtest/gtest.h>

#include "expr_fixture.hpp"
#include "ombrelix/base/internal_fault.hpp"
#include "ombrelix/expr/check_and_promote.hpp"
#include "ombrelix/expr/grammar.hpp"

namespace ombrelix::expr {
namespace {

using testing::field;
using testing::sealed;

// f(x, y) = x; g() = 1.
CustomFunctions custom_functions() {
    // f returns its local x and ignores y.
    auto return_x = Statement(Statement::Return{Expression(Expression::Identifier{IdentifierKind::Local{"x"}})});
    std::vector<Statement> f_body;
    f_body.push_back(std::move(return_x));
    std::vector<Statement> g_body;
    g_body.push_back(Statement(Statement::Return{Expression(Expression::Literal{testing::dec("1")})}));
    CustomFunctions functions;
    // Each function is registered under the same name it carries, so a call to f or g finds its
    // definition.
    functions.emplace("f", CustomFunction{"f", {"x", "y"}, std::move(f_body)});
    functions.emplace("g", CustomFunction{"g", {}, std::move(g_body)});
    return functions;
}

// Functions are found by name and argument count together, case-sensitively. Two arguments to ln,
// one to pow or one to f all count as undefined.
TEST(Check, Failures) {
    const SealedParameters parameters = sealed(custom_functions());
    const struct {
        std::string_view text;
        std::string_view error;
    } cases[] = {
        {"ln(pool.dex_spot, pool.dex_spot) > 0", "Undefined function ln (with 2 arguments)"},
        {"pow(pool.dex_spot) > 0", "Undefined function pow (with 1 arguments)"},
        {"f(pool.dex_spot) > 0", "Undefined function f (with 1 arguments)"},
        {"LN(pool.dex_spot) > 0", "Undefined function LN (with 1 arguments)"},
        {"median of pool.dex_spot between t and t > 0", "Undefined metric function 'median'"},
        // The operand resolves before the function is looked up; arguments before the call's name.
        {"median of pool.nofield between t and t > 0",
         "Error parsing field: Unknown field nofield in 'pool.nofield' starting at position 10"},
        {"nofunction(pool.nofield) > 0",
         "Error parsing field: Unknown field nofield in 'pool.nofield' starting at position 11"},
        {"1 < pool.nofield", "Error parsing field: Unknown field nofield in 'pool.nofield' starting at position 4"},
        {"1 < @pool.nofield", "Error parsing field: Unknown field nofield in 'pool.nofield' starting at position 5"},
        // A condition has no local variables: a plain name is a global field or nothing.
        {"x > 1", "Error parsing field: Unknown field x in 'x' starting at position 0"},
        {"alice.pool.liquidity > 100",
         "Error parsing field: Missing named parameter position in 'alice.pool.liquidity' starting at position 0"},
        // A name that begins with "@" cannot be called from text.
        {"@uniswap_v3_tick_to_spot(pool.current_tick) > 0", "error at 1:2: expected composed identifier"},
        {"x >", "error at 1:4: expected one of \"(\", composed identifier, expression, float, identifier"},
    };
    // The failing text is streamed into the message, so a mismatch names the case that broke.
    for (const auto& c : cases) EXPECT_EQ(testing::error_text(c.text, parameters), c.error) << c.text;
}

TEST(Check, Promotes) {
    const SealedParameters parameters = sealed(custom_functions());
    for (std::string_view text : {
             "pool.dex_spot > 1.5",
             "ln(pool.dex_spot) > 0 AND pow(2, 3) = 8 AND f(1, pool.liquidity) > g()",
             "alice.pool.token_amount:{USDC, position=p1} > 0",
             "mean of common.market_spot:{pair=\"WETH/USDC\"} between t=t-days(1) and t > 1000",
             "ewma of pool.dex_spot between t and t > 0",  // reserved: accepted here, fails in evaluation
             "current_time = 1 OR last_update > 0",
         }) {
        EXPECT_EQ(testing::error_text(text, parameters), "checked") << text;
    }
    // The two conditions differ only in option order and quoting: the unnamed value USDC and the
    // named p1 are swapped, and "p1" is quoted in one. After checking they must give the same
    // tree.
    EXPECT_EQ(testing::condition("alice.pool.token_amount:{USDC, position=p1} > 0", parameters).tree,
              testing::condition("alice.pool.token_amount:{position=\"p1\", \"USDC\"} > 0", parameters).tree);

    // After promotion, the left side of the comparison holds a resolved field equal to the one
    // `field` parses from the same text. The checked condition also carries the signature of the
    // parameters it was checked against.
    const Condition checked = testing::condition("common.market_spot:{pair=\"WETH/USDC\"} > 0", parameters);
    const auto& comparison = std::get<BooleanExpression::Comparison>(checked.tree.node);
    const auto& identifier = std::get<Expression::Identifier>(comparison.left->node).identifier;
    ASSERT_NE(identifier.field(), nullptr);
    EXPECT_EQ(*identifier.field(), field("common.market_spot:{pair=\"WETH/USDC\"}"));
    EXPECT_EQ(checked.parameter_signature, parameters.signature());
}

TEST(Check, IdentifierText) {
    EXPECT_EQ(identifier_text(RawIdentifier{"a.b", {}, 0}), "a.b");
    // A named option prints as k="v". An unnamed one prints only its quoted value, and options are
    // joined by ", ".
    EXPECT_EQ(identifier_text(RawIdentifier{"a.b", {{"k", "v"}, {std::nullopt, "w x"}}, 0}), "a.b:{k=\"v\", \"w x\"}");
}

TEST(Check, LocalsAndResolvedIdentifiers) {
    const LocalNames locals{"x"};
    // A bare name found in the given local names resolves to a local identifier.
    auto local = resolve_identifier(RawIdentifier{"x", {}, 0}, locals, testing::registry());
    ASSERT_TRUE(local);
    EXPECT_EQ(*local, IdentifierKind(IdentifierKind::Local{"x"}));
    // With options it is no local name.
    EXPECT_FALSE(resolve_identifier(RawIdentifier{"x", {{std::nullopt, "v"}}, 0}, locals, testing::registry()));

    // The pass rewrites a tree once: meeting a resolved identifier is a programming error.
    const SealedParameters parameters = sealed();
    BooleanExpression tree = parse_condition("x > 1").value();
    // The first pass resolves x as a local. The second pass meets an already resolved identifier
    // and must throw an InternalFault.
    ASSERT_TRUE(check_and_promote(tree, locals, parameters));
    EXPECT_THROW((void)check_and_promote(tree, locals, parameters), InternalFault);
    // An aggregation over a local variable.
    BooleanExpression aggregated = parse_condition("mean of a.b between t and t > 1").value();
    auto& aggregation =
        std::get<Expression::Aggregation>(std::get<BooleanExpression::Comparison>(aggregated.node).left->node);
    // `std::get` throws unless the parser produced a plain identifier metric. This guards the
    // assumption the rewrite below relies on.
    std::get<MetricArgument::Identifier>(aggregation.metric.variant());
    // Replaces the metric with ln applied to an unresolved local x. Aggregation needs a field, so
    // checking fails with the local-identifier error.
    aggregation.metric =
        MetricArgument(MetricArgument::Call1{"ln", IdentifierKind::Unchecked{RawIdentifier{"x", {}, 8}}});
    EXPECT_EQ(check_and_promote(aggregated, locals, parameters).error().text(),
              "Local identifier not supported; Vec is required for aggregation");
}

TEST(Check, CallOneKeepsItsFunction) {
    BooleanExpression tree = parse_condition("mean of pool.dex_spot between t and t > 1").value();
    auto& aggregation =
        std::get<Expression::Aggregation>(std::get<BooleanExpression::Comparison>(tree.node).left->node);
    // Wraps the parsed field in a one-argument ln call. Checking must resolve the identifier
    // inside the call and keep "ln" as its function.
    aggregation.metric = MetricArgument(MetricArgument::Call1{"ln", aggregation.metric.identifier()});
    ASSERT_TRUE(check_and_promote(tree, {}, sealed()));
    const auto& call = std::get<MetricArgument::Call1>(aggregation.metric.variant());
    EXPECT_EQ(call.function, "ln");
    EXPECT_EQ(*call.identifier.field(), field("pool.dex_spot"));
}

// The signature must be the same for equal inputs. It must change when the start time's seconds or
// its second component change, and when a function is added or its parameter names or returned
// literal change.
TEST(Check, SealedSignatures) {
    const record::UtcDateTime start = simulator::kSyntheticGenesisTime;
    EXPECT_EQ(sealed({}, start).signature(), sealed({}, start).signature());
    EXPECT_EQ(sealed(custom_functions(), start).signature(), sealed(custom_functions(), start).signature());
    EXPECT_NE(sealed({}, start).signature(), sealed({}, {start.seconds + 12, 0}).signature());
    EXPECT_NE(sealed({}, start).signature(), sealed({}, {start.seconds, 1}).signature());
    EXPECT_NE(sealed({}, start).signature(), sealed(custom_functions(), start).signature());

    CustomFunctions other_args = custom_functions();
    other_args.at("f").args = {"x", "z"};
    EXPECT_NE(sealed(std::move(other_args), start).signature(), sealed(custom_functions(), start).signature());
    CustomFunctions other_return = custom_functions();
    // "1" and "1.0" are different literals, and the signature tells them apart.
    std::get<Statement::Return>(other_return.at("g").statements[0].node).value =
        Expression(Expression::Literal{testing::dec("1.0")});
    EXPECT_NE(sealed(std::move(other_return), start).signature(), sealed(custom_functions(), start).signature());
}

}  // namespace
}  // namespace ombrelix::expr
