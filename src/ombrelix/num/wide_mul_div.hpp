#pragma once
// a * b / d on the exact 512-bit product: the core of every full-precision multiply-divide.
#include "ombrelix/num/uint.hpp"

namespace ombrelix::num {

struct WideQuotient {
    U256 value;       // floor(a * b / d) modulo 2^256
    bool fits;        // the exact quotient is below 2^256
    bool remainder;   // a * b is not a multiple of d
};

// d must not be zero (an internal fault); callers report their own error for it. When the quotient does
// not fit, `value` and `remainder` mean nothing.
WideQuotient wide_mul_div(const U256& a, const U256& b, const U256& d);

}  // namespace ombrelix::num
