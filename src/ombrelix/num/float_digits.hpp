#pragma once
// The decimal digits of binary floating-point values, the very digits std::to_chars writes, computed without
// writing them: the decimal conversions of doubles and long doubles sit on every observed value and on the
// decimal maths, where formatting and parsing text cost more than the rest of the work.
#include <cstdint>
#include <optional>

namespace ombrelix::num {

// The value digits × 10^exponent.
struct FloatDigits {
    std::uint64_t digits = 0;
    int exponent = 0;
};

// The shortest digits that read back to the finite, nonzero `value` (its magnitude), the nearest to it among
// them, ties to even: what std::to_chars writes in its shortest scientific form.
FloatDigits shortest_digits(double value);

// The magnitude of the finite, nonzero `value` rounded half to even to 18 significant digits (10^17 <=
// digits < 10^18): what std::to_chars writes in scientific form with precision 17. None for magnitudes
// outside [1e-33, 1e30), where the caller takes the text route.
std::optional<FloatDigits> eighteen_digits(long double value);

}  // namespace ombrelix::num
