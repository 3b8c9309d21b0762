#pragma once
// Mathematical functions on decimals. Each gives nothing when the result is undefined (ln of a value that
// is not positive, sqrt of a negative value, 0 to a negative power) or outside the decimal's range, and NaN
// for a NaN argument. Transcendental results are computed in long double and kept to 18 significant digits
// (at most 28 fraction digits, trailing zeros removed), so exact results such as sqrt(2.25) = 1.5 come out
// exact; integer powers are computed exactly in decimal arithmetic.
#include <optional>

#include "ombrelix/num/decimal.hpp"

namespace ombrelix::num {

std::optional<Decimal> ln(const Decimal& x);
std::optional<Decimal> log10(const Decimal& x);
// ln(x) / ln(base); nothing when either logarithm or the division fails (base 1).
std::optional<Decimal> log_base(const Decimal& x, const Decimal& base);
std::optional<Decimal> exp(const Decimal& x);
std::optional<Decimal> sqrt(const Decimal& x);
// x^y for a decimal exponent: exact repeated multiplication for integer exponents up to 2^32 in
// magnitude (a negative one through 1 / x^|y|, which is 0 when x^|y| overflows), otherwise
// exp(y * ln(x)); a negative base needs an integer exponent.
std::optional<Decimal> pow(const Decimal& x, const Decimal& y);
// The error function and the standard normal distribution function: always a value.
Decimal erf(const Decimal& x);
Decimal normal_cdf(const Decimal& x);

// The nearest long double to a finite decimal; NaN for NaN.
long double to_long_double(const Decimal& x);
// The long double kept to 18 significant digits; nothing when it is not finite or beyond 2^96 - 1.
std::optional<Decimal> from_long_double(long double x);

}  // namespace ombrelix::num
