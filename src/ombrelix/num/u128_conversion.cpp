/*
 * Converts a decimal to an unsigned 128-bit integer, rejecting NaN, negative and non-integer
 * values in that order, then dividing the mantissa by ten to the scale.
 */
#include "ombrelix/num/u128_conversion.hpp"

#include "ombrelix/num/decimal_rounding.hpp"

namespace ombrelix::num {

Result<unsigned __int128, U128ConversionError> to_u128(const Decimal& value) {
    if (value.is_nan()) return err(U128ConversionError{U128ConversionErrorKind::NaN});
    if (value.signum() < 0) return err(U128ConversionError{U128ConversionErrorKind::Negative});
    if (!value.is_integer()) return err(U128ConversionError{U128ConversionErrorKind::NonInteger});
    return value.mantissa() / kPow10[value.scale()];
}

}  // namespace ombrelix::num
