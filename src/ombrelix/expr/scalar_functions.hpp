#pragma once
// The scalar functions a condition may call: numbers to a number, each of a fixed arity. They never fail:
// a NaN argument, or an operation without decimal result, gives NaN.
#include <cstddef>
#include <span>
#include <string_view>

#include "ombrelix/base/result.hpp"
#include "ombrelix/expr/expr_error.hpp"
#include "ombrelix/num/decimal.hpp"

namespace ombrelix::expr {

struct ScalarFunction {
    std::string_view name;
    std::size_t arity;
    // Called with exactly `arity` values, none NaN.
    num::Decimal (*compute)(std::span<const num::Decimal> arguments);

    // NaN when any argument is NaN, else the function's value.
    num::Decimal apply(std::span<const num::Decimal> arguments) const;
};

// The table entry of that exact name and arity, else null.
const ScalarFunction* find_scalar_function(std::string_view name, std::size_t arguments);
// The same, else "Undefined scalar function 'NAME' (with N arguments)".
Result<const ScalarFunction*, ExprError> lookup_scalar_function(std::string_view name, std::size_t arguments);

}  // namespace ombrelix::expr
