/*
 * Gives the boolean condition tree its debug text and a structural deep equality. Both dispatch on
 * the node's variant and recurse through the owned children, so two trees compare equal only when
 * every node has the same kind, operator and literal.
 */
#include "ombrelix/expr/boolean_expression.hpp"

#include "ombrelix/base/overloaded.hpp"

namespace ombrelix::expr {
namespace {

// Debug tuple names of the comparison kinds; an out-of-range value yields an empty name.
const char* operator_name(ComparisonOperator op) {
    switch (op) {
        case ComparisonOperator::Eq: return "Eq";
        case ComparisonOperator::Ne: return "Ne";
        case ComparisonOperator::Lt: return "Lt";
        case ComparisonOperator::Le: return "Le";
        case ComparisonOperator::Gt: return "Gt";
        case ComparisonOperator::Ge: return "Ge";
    }
    return "";
}

// Two null children are equal, one null child is not, and two present children compare by value,
// recursing.
template <class T>
bool same_tree(const std::unique_ptr<T>& a, const std::unique_ptr<T>& b) {
    return a && b ? *a == *b : a == b;
}

}  // namespace

// Each node becomes a tuple named for its kind with its children as fields; children are
// dereferenced, so every child must be present.
void BooleanExpression::write_debug(core::DebugFormatter& f) const {
    std::visit(Overloaded{
                   [&](const Comparison& v) { f.tuple(operator_name(v.op)).field(*v.left).field(*v.right).finish(); },
                   [&](const Logical& v) {
                       f.tuple(v.op == LogicalOperator::And ? "And" : "Or").field(*v.left).field(*v.right).finish();
                   },
                   [&](const Not& v) { f.tuple("Not").field(*v.operand).finish(); },
                   [&](const Literal& v) { f.tuple("Literal").field(v.value).finish(); },
               },
               node);
}

bool operator==(const BooleanExpression& a, const BooleanExpression& b) {
    // Checking the kind first guarantees that the std::get calls on b below cannot throw
    // bad_variant_access.
    if (a.node.index() != b.node.index()) return false;
    return std::visit(Overloaded{
                          [&](const BooleanExpression::Comparison& x) {
                              const auto& y = std::get<BooleanExpression::Comparison>(b.node);
                              return x.op == y.op && same_tree(x.left, y.left) && same_tree(x.right, y.right);
                          },
                          [&](const BooleanExpression::Logical& x) {
                              const auto& y = std::get<BooleanExpression::Logical>(b.node);
                              return x.op == y.op && same_tree(x.left, y.left) && same_tree(x.right, y.right);
                          },
                          [&](const BooleanExpression::Not& x) {
                              return same_tree(x.operand, std::get<BooleanExpression::Not>(b.node).operand);
                          },
                          [&](const BooleanExpression::Literal& x) {
                              return x.value == std::get<BooleanExpression::Literal>(b.node).value;
                          },
                      },
                      a.node);
}

}  // namespace ombrelix::expr
