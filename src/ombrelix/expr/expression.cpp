/*
 * Renders expression trees for debugging and compares them structurally. write_debug turns each
 * node into a named tuple through the DebugFormatter, naming arithmetic nodes by their operator
 * and passing child nodes to the formatter's field calls. operator== first requires the same
 * alternative in both nodes, then compares that alternative's parts, descending into the owned
 * subtrees.
 */
#include "ombrelix/expr/expression.hpp"

#include "ombrelix/base/overloaded.hpp"

namespace ombrelix::expr {
namespace {

// Gives the tuple name of an arithmetic node, so the debug text shows Add(…) rather than
// Arithmetic(…); Pow covers both ** and ^.
const char* operator_name(ArithmeticOperator op) {
    switch (op) {
        case ArithmeticOperator::Add: return "Add";
        case ArithmeticOperator::Sub: return "Sub";
        case ArithmeticOperator::Mul: return "Mul";
        case ArithmeticOperator::Div: return "Div";
        case ArithmeticOperator::Pow: return "Pow";
    }
    return "";
}

// Compares the pointed-to trees when both are set; otherwise only two null children are equal, so
// a null child never equals a present one.
bool same_tree(const Expression::Ptr& a, const Expression::Ptr& b) { return a && b ? *a == *b : a == b; }

}  // namespace

// Both alternatives have a member named identifier, so one generic lambda serves either form.
const IdentifierKind& MetricArgument::identifier() const noexcept {
    return std::visit([](const auto& v) -> const IdentifierKind& { return v.identifier; }, value_);
}

IdentifierKind& MetricArgument::identifier() noexcept {
    return std::visit([](auto& v) -> IdentifierKind& { return v.identifier; }, value_);
}

void MetricArgument::write_debug(core::DebugFormatter& f) const {
    std::visit(Overloaded{
                   [&](const Identifier& v) { f.tuple("Identifier").field(v.identifier).finish(); },
                   [&](const Call1& v) { f.tuple("Call1").field(v.function).field(v.identifier).finish(); },
               },
               value_);
}

void Expression::write_debug(core::DebugFormatter& f) const {
    std::visit(
        Overloaded{
            [&](const Literal& v) {
                const std::string value = v.value.debug_string();
                f.tuple("Literal").field(core::DebugRaw{value}).finish();
            },
            [&](const Identifier& v) { f.tuple("Identifier").field(v.identifier).finish(); },
            [&](const Arithmetic& v) { f.tuple(operator_name(v.op)).field(*v.left).field(*v.right).finish(); },
            [&](const Call& v) { f.tuple("Call").field(v.function).field(core::debug_list(v.arguments)).finish(); },
            [&](const Aggregation& v) {
                f.tuple("Aggregation").field(v.function).field(v.metric).field(v.window).finish();
            },
        },
        node);
}

bool operator==(const Expression& a, const Expression& b) {
    // Nodes holding different alternatives are unequal at once, and this check is what keeps every
    // std::get on b below from throwing.
    if (a.node.index() != b.node.index()) return false;
    return std::visit(
        Overloaded{
            [&](const Expression::Literal& x) { return x.value == std::get<Expression::Literal>(b.node).value; },
            [&](const Expression::Identifier& x) {
                return x.identifier == std::get<Expression::Identifier>(b.node).identifier;
            },
            [&](const Expression::Arithmetic& x) {
                const auto& y = std::get<Expression::Arithmetic>(b.node);
                // The operator is compared first, so the subtrees are walked only when it matches.
                return x.op == y.op && same_tree(x.left, y.left) && same_tree(x.right, y.right);
            },
            [&](const Expression::Call& x) {
                const auto& y = std::get<Expression::Call>(b.node);
                // The argument vectors compare element by element through this same operator,
                // recursing into each argument tree.
                return x.function == y.function && x.arguments == y.arguments;
            },
            [&](const Expression::Aggregation& x) {
                const auto& y = std::get<Expression::Aggregation>(b.node);
                return x.function == y.function && x.metric == y.metric && x.window == y.window;
            },
        },
        a.node);
}

}  // namespace ombrelix::expr
