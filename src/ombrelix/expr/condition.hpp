#pragma once
// A condition ready for use: its type-checked tree and the signature of the sealed parameters it was
// checked against; and, once its owner has collected the fields it reads, the initialised condition.
#include <cstdint>
#include <string_view>
#include <vector>

#include "ombrelix/base/result.hpp"
#include "ombrelix/expr/boolean_expression.hpp"
#include "ombrelix/expr/expr_error.hpp"
#include "ombrelix/expr/parameters.hpp"
#include "ombrelix/expr/required_field.hpp"

namespace ombrelix::expr {

struct Condition {
    BooleanExpression tree;                 // every identifier a Field or a Local
    std::uint64_t parameter_signature = 0;  // the signature of the sealed parameters of the type check

    // Parses the text (a parse error comes back as the Parse kind) and type-checks the tree against the
    // parameters with no local names; the first failure of either is the error.
    static Result<Condition, ExprError> create(std::string_view text, const SealedParameters& sealed);
};

struct InitializedCondition {
    Condition condition;
    SealedParameters sealed;
    std::vector<RequiredField> fields;  // what the simulation must record for it
};

}  // namespace ombrelix::expr
