#pragma once
// The digit loop of the integer texts people write (pool-call arguments, action amounts): digits of a base
// up to 36, left to right, "_" skipped, into a Uint<N>. Each reader words a value too large its own way.
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "ombrelix/base/ascii.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/num/uint.hpp"
#include "ombrelix/record/utf8.hpp"

namespace ombrelix::num {

struct DigitTextError {
    enum class Kind { InvalidDigit, DigitOutOfRange, TooLarge };
    Kind kind = Kind::TooLarge;
    std::string character;  // InvalidDigit: the whole UTF-8 character
    int digit = 0;          // DigitOutOfRange
    unsigned base = 10;

    // "invalid digit: x", "digit 7 is out of range for base 2"; TooLarge: `too_large`.
    std::string text(std::string_view too_large) const {
        switch (kind) {
            case Kind::InvalidDigit: return "invalid digit: " + character;
            case Kind::DigitOutOfRange: return fmt::format("digit {} is out of range for base {}", digit, base);
            case Kind::TooLarge: break;
        }
        return std::string(too_large);
    }
};

// No digits at all is zero.
template <unsigned Bits>
Result<Uint<Bits>, DigitTextError> parse_digit_text(std::string_view text, unsigned base) {
    using Kind = DigitTextError::Kind;
    const Uint<Bits> radix(base);
    Uint<Bits> value;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '_') continue;
        const int d = ascii::digit_value(text[i]);
        if (d < 0) return err(DigitTextError{Kind::InvalidDigit, std::string(record::utf8_char_at(text, i)), 0, base});
        if (static_cast<unsigned>(d) >= base) return err(DigitTextError{Kind::DigitOutOfRange, {}, d, base});
        auto next = checked_mul(value, radix);
        if (next) next = checked_add(*next, Uint<Bits>(static_cast<unsigned>(d)));
        if (!next) return err(DigitTextError{Kind::TooLarge, {}, 0, base});
        value = *next;
    }
    return value;
}

}  // namespace ombrelix::num
