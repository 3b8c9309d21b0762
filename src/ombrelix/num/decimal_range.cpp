#include "ombrelix/num/decimal_range.hpp"

#include <charconv>
#include <cmath>
#include <limits>

namespace ombrelix::num {

namespace {

// The shortest digits that read back to x, in positional notation (1e21 as 1 and 21 zeros).
std::string positional(double x) {
    char buf[400];  // the largest double has 309 integer digits
    const auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed);
    return std::string(buf, res.ptr);
}

}  // namespace

std::string DecimalRangeError::text() const {
    if (side == Side::NotANumber) return "must be a number, is NaN";
    return (side == Side::BelowMin ? "lower than " : "greater than ") + positional(bound);
}

Result<void, DecimalRangeError> validate_range(const Decimal& value, const DecimalRange& range) {
    const double lo = range.min.value_or(std::numeric_limits<double>::lowest());
    const double hi = range.max.value_or(std::numeric_limits<double>::max());
    const double x = value.to_f64();
    if (std::isnan(x)) return err(DecimalRangeError{DecimalRangeError::Side::NotANumber, x});
    if (lo > x) return err(DecimalRangeError{DecimalRangeError::Side::BelowMin, lo});
    if (x > hi) return err(DecimalRangeError{DecimalRangeError::Side::AboveMax, hi});
    return {};
}

}  // namespace ombrelix::num
