#pragma once
// User-defined functions of the language: a name, parameter names and a body of statements (assignments
// to local variables, if-else, return). No condition text defines one; they are built in code and reach
// conditions through the sealed parameters, their identifiers already resolved to fields and locals.
#include <string>
#include <variant>
#include <vector>

#include "ombrelix/core/debug_formatter.hpp"
#include "ombrelix/expr/boolean_expression.hpp"
#include "ombrelix/expr/expression.hpp"

namespace ombrelix::expr {

class Statement {
public:
    struct Assign {
        std::string variable;
        Expression value;
    };
    struct IfElse {
        BooleanExpression condition;
        std::vector<Statement> then_branch;
        std::vector<Statement> else_branch;
    };
    struct Return {
        Expression value;
    };
    using Node = std::variant<Assign, IfElse, Return>;

    explicit Statement(Node n) : node(std::move(n)) {}

    // Assign("x", ..), IfElse(.., [..], [..]), Return(..).
    void write_debug(core::DebugFormatter& f) const;
    friend bool operator==(const Statement& a, const Statement& b);

    Node node;
};

struct CustomFunction {
    std::string name;
    std::vector<std::string> args;
    std::vector<Statement> statements;

    // CustomFunction { name: "f", args: ["x"], statements: [..] }.
    void write_debug(core::DebugFormatter& f) const;
    friend bool operator==(const CustomFunction&, const CustomFunction&) = default;
};

}  // namespace ombrelix::expr
