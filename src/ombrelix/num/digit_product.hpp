#pragma once
// Products of long natural numbers held as digits below a base of at most 2^32 (2^32 for the binary
// value, 10^9 for its decimal text), for the text conversions of integers of any size. Karatsuba's method
// above a few dozen digits keeps them below quadratic time: a 200,000-digit number converts in milliseconds.
#include <cstdint>
#include <span>
#include <vector>

namespace ombrelix::num::detail {

using Digits = std::vector<std::uint32_t>;  // least significant first

enum class DigitBase : std::uint8_t {
    Binary,   // 2^32
    Decimal,  // 10^9
};
inline constexpr std::uint32_t kDecimalDigitBase = 1'000'000'000;
inline constexpr std::size_t kDecimalDigitsPerDigit = 9;

// a × b + addend, without most significant zero digits. Every digit is below the base; a and b have
// fewer than 2^32 digits (checked: an internal fault).
Digits multiply_add_digits(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b,
                           std::span<const std::uint32_t> addend, DigitBase base);

}  // namespace ombrelix::num::detail
