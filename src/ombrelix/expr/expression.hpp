#pragma once
// The value layer of a condition: numbers, identifiers, arithmetic, calls of functions and aggregations
// of a simulation field's history over a time window. Every node owns its children alone; a tree is
// moved, never shared, and destroying a node destroys its subtree (whose depth the grammar bounds).
#include <memory>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "ombrelix/core/debug_formatter.hpp"
#include "ombrelix/expr/identifier_kind.hpp"
#include "ombrelix/expr/time_reference.hpp"
#include "ombrelix/num/decimal.hpp"

namespace ombrelix::expr {

// The metric that an aggregation reduces: a field, or a one-argument scalar function applied to each of
// its values (no condition text writes the latter).
class MetricArgument {
public:
    struct Identifier {
        IdentifierKind identifier;
        friend bool operator==(const Identifier&, const Identifier&) = default;
    };
    struct Call1 {
        std::string function;
        IdentifierKind identifier;
        friend bool operator==(const Call1&, const Call1&) = default;
    };
    using Variant = std::variant<Identifier, Call1>;

    MetricArgument(Identifier v) : value_(std::move(v)) {}
    MetricArgument(Call1 v) : value_(std::move(v)) {}

    const Variant& variant() const noexcept { return value_; }
    // The identifier read, whichever the form.
    const IdentifierKind& identifier() const noexcept;
    IdentifierKind& identifier() noexcept;

    void write_debug(core::DebugFormatter& f) const;
    friend bool operator==(const MetricArgument&, const MetricArgument&) = default;

private:
    Variant value_;
};

enum class ArithmeticOperator : std::uint8_t { Add, Sub, Mul, Div, Pow };

class Expression {
public:
    using Ptr = std::unique_ptr<Expression>;

    struct Literal {
        num::Decimal value;  // may be NaN
    };
    struct Identifier {
        IdentifierKind identifier;
    };
    // Add, Sub, Mul, Div, Pow (left raised to right).
    struct Arithmetic {
        ArithmeticOperator op;
        Ptr left;
        Ptr right;
    };
    struct Call {
        std::string function;
        std::vector<Expression> arguments;
    };
    struct Aggregation {
        std::string function;
        MetricArgument metric;
        Window window;
    };
    using Node = std::variant<Literal, Identifier, Arithmetic, Call, Aggregation>;

    explicit Expression(Node n) : node(std::move(n)) {}

    // A new node of one of the kinds (or a whole node moved to the heap).
    template <class Kind>
    static Ptr make(Kind kind) {
        if constexpr (std::is_same_v<Kind, Expression>) {
            return std::make_unique<Expression>(std::move(kind));
        } else {
            return std::make_unique<Expression>(Node(std::move(kind)));
        }
    }
    static Ptr arithmetic(ArithmeticOperator op, Ptr left, Ptr right) {
        return make(Arithmetic{op, std::move(left), std::move(right)});
    }

    // Add(Identifier(..), Literal(Normal(1))), Call("ln", [..]), Aggregation("mean", .., Window { .. }).
    void write_debug(core::DebugFormatter& f) const;
    std::string debug_text() const { return core::debug_string(*this); }
    // Structural equality (decimal literals by value: NaN equals nothing).
    friend bool operator==(const Expression& a, const Expression& b);

    Node node;
};

}  // namespace ombrelix::expr
