#pragma once
// A scalar function applied element by element over lists of numbers (the per-sample mapping of an
// aggregation whose metric is a scalar function of a field).
#include <span>
#include <vector>

#include "ombrelix/expr/scalar_functions.hpp"
#include "ombrelix/num/decimal.hpp"

namespace ombrelix::expr {

// Element i is the function of the i-th elements of the lists. As many lists as the function's arity,
// all of one length: anything else is a programming error ("All vec args don't have the same length").
std::vector<num::Decimal> apply_vector_function(const ScalarFunction& function,
                                                std::span<const std::vector<num::Decimal>> lists);

}  // namespace ombrelix::expr
