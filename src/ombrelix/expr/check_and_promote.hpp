#pragma once
// The type check of a freshly parsed tree: every identifier becomes a simulation field (or a custom
// function's local variable), every call must name a function of its arity, every aggregation a metric
// function over a field. The tree is rewritten in place, depth first, left to right, up to the first
// failure (nodes visited before it stay rewritten).
#include <string>
#include <unordered_set>

#include "ombrelix/base/result.hpp"
#include "ombrelix/expr/boolean_expression.hpp"
#include "ombrelix/expr/expr_error.hpp"
#include "ombrelix/expr/identifier_kind.hpp"
#include "ombrelix/expr/parameters.hpp"
#include "ombrelix/fields/field_parse_error.hpp"
#include "ombrelix/fields/simulator_registry.hpp"

namespace ombrelix::expr {

using LocalNames = std::unordered_set<std::string>;

// Expects a tree fresh from the grammar: an identifier already resolved is a programming error.
Result<void, ExprError> check_and_promote(BooleanExpression& tree, const LocalNames& locals,
                                          const SealedParameters& sealed);

// The name alone; with options: name:{key="value", "value"} (keyed options as key="value", bare ones as
// "value", separated by ", ").
std::string identifier_text(const RawIdentifier& raw);

// A local variable when the identifier has no options and names one; else the simulation field its text
// names in the registry; else that failure with the context "'TEXT' starting at position N".
Result<IdentifierKind, fields::ContextualFieldParseError> resolve_identifier(const RawIdentifier& raw,
                                                                             const LocalNames& locals,
                                                                             const fields::SimulatorRegistry& registry);

}  // namespace ombrelix::expr
