/*
 * Provides debug printing and structural equality for statements and custom functions. write_debug
 * visits the statement variant and writes it as a named tuple, with branches nested as lists.
 * operator== compares two statements alternative by alternative.
 */
#include "ombrelix/expr/custom_function.hpp"

#include "ombrelix/base/overloaded.hpp"

namespace ombrelix::expr {

void Statement::write_debug(core::DebugFormatter& f) const {
    std::visit(Overloaded{
                   [&](const Assign& v) { f.tuple("Assign").field(v.variable).field(v.value).finish(); },
                   [&](const IfElse& v) {
                       f.tuple("IfElse")
                           .field(v.condition)
                           .field(core::debug_list(v.then_branch))
                           .field(core::debug_list(v.else_branch))
                           .finish();
                   },
                   [&](const Return& v) { f.tuple("Return").field(v.value).finish(); },
               },
               node);
}

bool operator==(const Statement& a, const Statement& b) {
    // Statements holding different alternatives are unequal outright. That makes the std::get on b
    // below always find the same alternative that was visited on a.
    if (a.node.index() != b.node.index()) return false;
    return std::visit(
        Overloaded{
            [&](const Statement::Assign& x) {
                const auto& y = std::get<Statement::Assign>(b.node);
                return x.variable == y.variable && x.value == y.value;
            },
            [&](const Statement::IfElse& x) {
                const auto& y = std::get<Statement::IfElse>(b.node);
                // Branch vectors compare element by element through this same operator, recursing
                // into nested statements.
                return x.condition == y.condition && x.then_branch == y.then_branch && x.else_branch == y.else_branch;
            },
            [&](const Statement::Return& x) { return x.value == std::get<Statement::Return>(b.node).value; },
        },
        a.node);
}

void CustomFunction::write_debug(core::DebugFormatter& f) const {
    // Written as a record with named fields, while statements use positional tuples.
    f.record("CustomFunction")
        .field("name", name)
        .field("args", core::debug_list(args))
        .field("statements", core::debug_list(statements))
        .finish();
}

}  // namespace ombrelix::expr
