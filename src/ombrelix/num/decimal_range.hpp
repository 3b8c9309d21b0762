#pragma once
// The range check of decimal configuration values.
#include <optional>
#include <string>

#include "ombrelix/base/result.hpp"
#include "ombrelix/num/decimal.hpp"

namespace ombrelix::num {

struct DecimalRange {
    std::optional<double> min;
    std::optional<double> max;
};

// Compares the value as a double with the bounds (absent ones are the extreme finite doubles): fails with
// "lower than <min>" or "greater than <max>", the bound in its shortest form without exponent. NaN passes.
Result<void, std::string> validate_range(const Decimal& value, const DecimalRange& range);

}  // namespace ombrelix::num
