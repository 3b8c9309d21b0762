#pragma once
// Width-independent routines over little-endian arrays of 64-bit limbs. The fixed-width integer templates
// call these for the operations that are too long to inline at every width (text conversion; division is
// in long_division.hpp), so each is compiled once instead of once per width.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#if defined(__x86_64__)
#include <x86intrin.h>
#endif

namespace ombrelix::num::detail {

// a + b + carry for a carry of 0 or 1; the carry out into carry. Chains of these compile to add-with-carry
// instructions where the processor has them.
constexpr std::uint64_t add_with_carry(std::uint64_t a, std::uint64_t b, unsigned char& carry) {
#if defined(__x86_64__)
    if (!std::is_constant_evaluated()) {
        unsigned long long out;
        carry = _addcarry_u64(carry, a, b, &out);
        return out;
    }
#endif
    const std::uint64_t sum = a + b;
    const std::uint64_t result = sum + carry;
    carry = (sum < a || result < sum) ? 1 : 0;
    return result;
}

// a - b - borrow for a borrow of 0 or 1; the borrow out into borrow.
constexpr std::uint64_t subtract_with_borrow(std::uint64_t a, std::uint64_t b, unsigned char& borrow) {
#if defined(__x86_64__)
    if (!std::is_constant_evaluated()) {
        unsigned long long out;
        borrow = _subborrow_u64(borrow, a, b, &out);
        return out;
    }
#endif
    const std::uint64_t difference = a - b;
    const std::uint64_t result = difference - borrow;
    borrow = (a < b || difference < borrow) ? 1 : 0;
    return result;
}

// Shifts by s in [0, 64) across a limb boundary: one double shift (shld, shrd) where the processor has it.
// (x >> 1) >> (63 - s) is what a shift by 64 - s would give, and stays defined for s = 0.
// The top limb of (high:low) << s.
inline std::uint64_t shift_left_into(std::uint64_t high, std::uint64_t low, unsigned s) {
#if defined(__x86_64__)
    asm("shldq %%cl, %2, %0" : "+r"(high) : "c"(s), "r"(low) : "cc");
    return high;
#else
    return (high << s) | ((low >> 1) >> (63 - s));
#endif
}
// The bits that x << s pushes out of its limb.
inline std::uint64_t shifted_out_left(std::uint64_t x, unsigned s) { return shift_left_into(0, x, s); }
// The low limb of (high:low) >> s.
inline std::uint64_t shift_right_into(std::uint64_t low, std::uint64_t high, unsigned s) {
#if defined(__x86_64__)
    asm("shrdq %%cl, %2, %0" : "+r"(low) : "c"(s), "r"(high) : "cc");
    return low;
#else
    return (low >> s) | ((high << 1) << (63 - s));
#endif
}

// Number of limbs up to and including the most significant non-zero one (0 for zero).
constexpr std::size_t significant_limbs(const std::uint64_t* x, std::size_t n) {
    while (n > 0 && x[n - 1] == 0) --n;
    return n;
}

// Decimal digits of x, without leading zeros ("0" for zero).
std::string limbs_to_decimal(const std::uint64_t* x, std::size_t n);
// "0x" and lower-case hexadecimal digits without leading zeros ("0x0" for zero).
std::string limbs_to_hex(const std::uint64_t* x, std::size_t n);

enum class ParseStatus : std::uint8_t { Ok, Empty, InvalidDigit, TooLarge };

// Reads digits in `radix` (2, 8, 10 or 16) into x (n limbs, zeroed first); TooLarge when the value needs
// more than `bits` bits.
ParseStatus parse_limbs(std::string_view digits, unsigned radix, std::uint64_t* x, std::size_t n, unsigned bits);

}  // namespace ombrelix::num::detail
