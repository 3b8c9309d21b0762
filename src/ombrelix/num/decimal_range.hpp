#pragma once
// The range check of decimal configuration values.
#include <cstdint>
#include <optional>
#include <string>

#include "ombrelix/base/result.hpp"
#include "ombrelix/num/decimal.hpp"

namespace ombrelix::num {

struct DecimalRange {
    std::optional<double> min;
    std::optional<double> max;
};

// A value outside a range: "lower than <min>" or "greater than <max>", the bound in its shortest form
// without exponent; NaN is in no range ("must be a number, is NaN").
struct DecimalRangeError {
    enum class Side : std::uint8_t { BelowMin, AboveMax, NotANumber };
    Side side;
    double bound;

    std::string text() const;
    friend bool operator==(const DecimalRangeError&, const DecimalRangeError&) = default;
};

// Compares the value as a double with the bounds (absent ones are the extreme finite doubles). NaN fails
// every range: a NaN price or fee would otherwise run a whole simulation on NaN.
Result<void, DecimalRangeError> validate_range(const Decimal& value, const DecimalRange& range);

}  // namespace ombrelix::num
