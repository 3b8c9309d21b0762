#pragma once
// The boolean layer of a condition, its root: comparisons of two values joined by AND, OR and NOT, and
// the literals true and false. Children are owned alone, as in the value layer.
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>

#include "ombrelix/core/debug_formatter.hpp"
#include "ombrelix/expr/expression.hpp"

namespace ombrelix::expr {

// Ne exists for trees built in code; no condition text writes it.
enum class ComparisonOperator : std::uint8_t { Eq, Ne, Lt, Le, Gt, Ge };
enum class LogicalOperator : std::uint8_t { And, Or };

class BooleanExpression {
public:
    using Ptr = std::unique_ptr<BooleanExpression>;

    struct Comparison {
        ComparisonOperator op;
        Expression::Ptr left;
        Expression::Ptr right;
    };
    struct Logical {
        LogicalOperator op;
        Ptr left;
        Ptr right;
    };
    struct Not {
        Ptr operand;
    };
    struct Literal {
        bool value;
    };
    using Node = std::variant<Comparison, Logical, Not, Literal>;

    explicit BooleanExpression(Node n) : node(std::move(n)) {}

    // A new node of one of the kinds (or a whole node moved to the heap).
    template <class Kind>
    static Ptr make(Kind kind) {
        if constexpr (std::is_same_v<Kind, BooleanExpression>) {
            return std::make_unique<BooleanExpression>(std::move(kind));
        } else {
            return std::make_unique<BooleanExpression>(Node(std::move(kind)));
        }
    }

    // Gt(Identifier(..), Literal(Normal(1))), And(.., ..), Not(..), Literal(true).
    void write_debug(core::DebugFormatter& f) const;
    std::string debug_text() const { return core::debug_string(*this); }
    friend bool operator==(const BooleanExpression& a, const BooleanExpression& b);

    Node node;
};

}  // namespace ombrelix::expr
