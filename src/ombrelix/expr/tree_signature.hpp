#pragma once
// Feeds trees into a hash structurally: each node's kind, then its texts, numbers and children in
// declaration order, lists preceded by their length, so that different trees feed different bytes.
#include <cstdint>
#include <string_view>

#include "ombrelix/expr/boolean_expression.hpp"
#include "ombrelix/expr/custom_function.hpp"
#include "ombrelix/expr/expression.hpp"
#include "ombrelix/util/siphash13.hpp"

namespace ombrelix::expr {

class TreeSignature {
public:
    explicit TreeSignature(util::SipHasher13& hasher) : hasher_(hasher) {}

    void integer(std::uint64_t value);
    void text(std::string_view value);
    void decimal(const num::Decimal& value);
    void identifier(const IdentifierKind& value);
    void time(const TimeReference& value);
    void expression(const Expression& value);
    void boolean(const BooleanExpression& value);
    void statement(const Statement& value);
    void function(const CustomFunction& value);

private:
    void kind(std::uint8_t tag) { hasher_.write_byte(tag); }

    util::SipHasher13& hasher_;
};

}  // namespace ombrelix::expr
