/*
 * Builds a Condition from text by parsing it, type-checking and promoting the tree against sealed
 * parameters with no local names, and stamping the result with those parameters' signature.
 */
#include "ombrelix/expr/condition.hpp"

#include "ombrelix/expr/check_and_promote.hpp"
#include "ombrelix/expr/grammar.hpp"

namespace ombrelix::expr {

Result<Condition, ExprError> Condition::create(std::string_view text, const SealedParameters& sealed) {
    auto parsed = parse_condition(text);
    if (!parsed) return err(ExprError(ExprError::Parse{std::move(parsed).error()}));
    BooleanExpression tree = std::move(parsed).value();
    OMBRELIX_TRY(check_and_promote(tree, LocalNames{}, sealed));
    return Condition{std::move(tree), sealed.signature()};
}

}  // namespace ombrelix::expr
