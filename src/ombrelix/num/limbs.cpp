/*
 * Converts limb arrays to decimal and hexadecimal text, and parses digit text back into limbs.
 * Decimal output divides by 10^19 through the shared long division and builds the text one chunk
 * at a time, least significant first, then reverses it. Parsing multiplies and adds one digit at a
 * time, and stops at the first digit that is not valid or that takes the value past its bit limit.
 */
#include "ombrelix/num/limbs.hpp"

#include <algorithm>

#include "ombrelix/base/ascii.hpp"
#include "ombrelix/base/internal_fault.hpp"
#include "ombrelix/num/long_division.hpp"

namespace ombrelix::num::detail {
namespace {

using u64 = std::uint64_t;
using u128 = unsigned __int128;

// Whether x (n limbs) has a bit set at or above `bits`.
bool exceeds_bits(const u64* x, std::size_t n, unsigned bits) {
    // When `bits` falls in a limb past the array, the array cannot hold a higher bit. Example: 2
    // limbs with a limit of 128 bits gives top 2, so the answer is false.
    const std::size_t top = bits / 64;
    if (top >= n) return false;
    if ((x[top] >> (bits % 64)) != 0) return true;
    for (std::size_t i = top + 1; i < n; ++i)
        if (x[i] != 0) return true;
    return false;
}

}  // namespace

std::string limbs_to_decimal(const u64* x, std::size_t n) {
    constexpr u64 chunk = 10000000000000000000ull;  // 10^19, the largest power of ten in one limb
    u64 work[16];
    OMBRELIX_CHECK(n <= 16, "integer too wide for text");
    std::copy(x, x + n, work);
    std::size_t len = significant_limbs(work, n);
    if (len == 0) return "0";
    std::string out;
    char digits[20];
    u64 quotient[16];
    while (len > 0) {
        u64 rem = 0;
        // Each division by 10^19 leaves a remainder below 10^19, which gives one chunk of at most
        // 19 decimal digits.
        divide_limbs(work, len, &chunk, 1, quotient, &rem);
        std::copy(quotient, quotient + len, work);
        len = significant_limbs(work, len);
        int count = 0;
        do {
            digits[count++] = char('0' + rem % 10);
            rem /= 10;
        } while (rem != 0);
        // Every chunk except the most significant one is padded with zeros to 19 digits. For 10^19
        // + 5, the first chunk 5 becomes 5 followed by 18 zeros in reverse order, which reads as
        // 000…05 after the final reverse.
        if (len > 0) {
            while (count < 19) digits[count++] = '0';
        }
        for (int i = 0; i < count; ++i) out.push_back(digits[i]);
    }
    std::reverse(out.begin(), out.end());
    return out;
}

std::string limbs_to_hex(const u64* x, std::size_t n) {
    std::size_t len = significant_limbs(x, n);
    std::string out = "0x";
    if (len == 0) return out + "0";
    bool leading = true;
    for (std::size_t i = len; i-- > 0;) {
        for (int shift = 60; shift >= 0; shift -= 4) {
            unsigned d = unsigned(x[i] >> shift) & 0xf;
            if (leading && d == 0) continue;
            leading = false;
            out.push_back(ascii::lower_hex_digit(d));
        }
    }
    return out;
}

ParseStatus parse_limbs(std::string_view digits, unsigned radix, u64* x, std::size_t n, unsigned bits) {
    std::fill(x, x + n, u64{0});
    if (digits.empty()) return ParseStatus::Empty;
    for (char c : digits) {
        const int d = ascii::digit_value(c);
        // The digit is checked before the multiply, so an invalid character is reported even when
        // the digits before it are already too large.
        if (d < 0 || unsigned(d) >= radix) return ParseStatus::InvalidDigit;
        // x = x * radix + d, watching for overflow past n limbs
        u64 carry = u64(d);
        for (std::size_t i = 0; i < n; ++i) {
            u128 p = u128(x[i]) * radix + carry;
            x[i] = u64(p);
            carry = u64(p >> 64);
        }
        if (carry != 0) return ParseStatus::TooLarge;
        // A carry out of the top limb and a bit past `bits` both mean the value no longer fits in
        // the requested width.
        if (exceeds_bits(x, n, bits)) return ParseStatus::TooLarge;
    }
    return ParseStatus::Ok;
}

}  // namespace ombrelix::num::detail
