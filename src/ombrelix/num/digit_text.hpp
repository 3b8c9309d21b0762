#pragma once
// The digit loop of the integer texts people write (pool-call arguments, action amounts): digits of a base
// up to 36, left to right, "_" skipped, into a Uint<N>. Each reader words a value too large its own way.
#include <cstdint>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "ombrelix/base/ascii.hpp"
#include "ombrelix/base/internal_fault.hpp"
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

// No digits at all is zero. The digits gather in a 64-bit chunk, folded into the value with one checked
// multiply-add when the chunk is full, at a bad digit and at the end. The value of a prefix never shrinks as
// digits follow, so the text is too large exactly when the digits before its first bad one (or all of them)
// make it so: the error is the one a digit-by-digit reading meets first.
template <unsigned Bits>
Result<Uint<Bits>, DigitTextError> parse_digit_text(std::string_view text, unsigned base) {
    using Kind = DigitTextError::Kind;
    OMBRELIX_CHECK(base >= 2 && base <= 36, "digit text base out of range");
    constexpr std::uint64_t kMaxScale = Bits >= 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << (Bits % 64)) - 1;
    const std::uint64_t full = kMaxScale / base;  // a chunk whose scale exceeds this takes no further digit
    Uint<Bits> value;
    std::uint64_t chunk = 0;
    std::uint64_t scale = 1;  // base to the number of digits in the chunk; chunk < scale <= kMaxScale
    const auto fold = [&]() {
        auto next = checked_mul(value, Uint<Bits>(scale));
        if (next) next = checked_add(*next, Uint<Bits>(chunk));
        if (next) value = *next;
        chunk = 0;
        scale = 1;
        return next.has_value();
    };
    const auto too_large = [&] { return DigitTextError{Kind::TooLarge, {}, 0, base}; };
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '_') continue;
        const int d = ascii::digit_value(text[i]);
        if (d < 0 || static_cast<unsigned>(d) >= base) {
            if (!fold()) return err(too_large());
            if (d < 0)
                return err(DigitTextError{Kind::InvalidDigit, std::string(record::utf8_char_at(text, i)), 0, base});
            return err(DigitTextError{Kind::DigitOutOfRange, {}, d, base});
        }
        if (scale > full && !fold()) return err(too_large());
        chunk = chunk * base + static_cast<unsigned>(d);
        scale *= base;
    }
    if (!fold()) return err(too_large());
    return value;
}

}  // namespace ombrelix::num
