#pragma once
// Width-independent routines over little-endian arrays of 64-bit limbs. The fixed-width integer templates
// call these for the operations that are too long to inline at every width (division, text conversion),
// so each is compiled once instead of once per width.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ombrelix::num::detail {

// Number of limbs up to and including the most significant non-zero one (0 for zero).
constexpr std::size_t significant_limbs(const std::uint64_t* x, std::size_t n) {
    while (n > 0 && x[n - 1] == 0) --n;
    return n;
}

// Divides u (m limbs) by v (n limbs): quotient into q (m limbs), remainder into r (n limbs).
// v must not be zero (checked: an internal fault). q and r must not alias u or v.
void divmod_limbs(const std::uint64_t* u, std::size_t m, const std::uint64_t* v, std::size_t n,
                  std::uint64_t* q, std::uint64_t* r);

// Decimal digits of x, without leading zeros ("0" for zero).
std::string limbs_to_decimal(const std::uint64_t* x, std::size_t n);
// "0x" and lower-case hexadecimal digits without leading zeros ("0x0" for zero).
std::string limbs_to_hex(const std::uint64_t* x, std::size_t n);

enum class ParseStatus : std::uint8_t { Ok, Empty, InvalidDigit, TooLarge };

// Reads digits in `radix` (2, 8, 10 or 16) into x (n limbs, zeroed first); TooLarge when the value needs
// more than `bits` bits.
ParseStatus parse_limbs(std::string_view digits, unsigned radix, std::uint64_t* x, std::size_t n,
                        unsigned bits);

}  // namespace ombrelix::num::detail
