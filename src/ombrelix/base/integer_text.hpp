#pragma once
// Integers as people write them in one field: an optional sign ("+", or "-" for a signed type), then
// decimal digits, nothing else. The failure is its reason: "cannot parse integer from empty string",
// "invalid digit found in string", "number too large to fit in target type" or "number too small to fit
// in target type", the first fault met from the left deciding.
#include <limits>
#include <string_view>
#include <type_traits>

#include "ombrelix/base/ascii.hpp"
#include "ombrelix/base/result.hpp"

namespace ombrelix {

// The reasons.
namespace integer_text_reason {
inline constexpr std::string_view kEmptyInteger = "cannot parse integer from empty string";
inline constexpr std::string_view kInvalidDigit = "invalid digit found in string";
inline constexpr std::string_view kTooLarge = "number too large to fit in target type";
inline constexpr std::string_view kTooSmall = "number too small to fit in target type";
}  // namespace integer_text_reason

template <class T>
Result<T, std::string_view> parse_integer_text(std::string_view field) {
    if (field.empty()) return err(integer_text_reason::kEmptyInteger);
    bool negative = false;
    if (field.front() == '+' || (std::is_signed_v<T> && field.front() == '-')) {
        negative = field.front() == '-';
        field.remove_prefix(1);
        if (field.empty()) return err(integer_text_reason::kInvalidDigit);
    }
    // Digit by digit, so that the first fault met decides the reason (an overflow before a bad digit).
    T value = 0;
    for (char c : field) {
        if (!ascii::is_digit(c)) return err(integer_text_reason::kInvalidDigit);
        const T digit = static_cast<T>(c - '0');
        if (negative) {
            if (value < (std::numeric_limits<T>::min() + digit) / 10) return err(integer_text_reason::kTooSmall);
            value = static_cast<T>(value * 10 - digit);
        } else {
            if (value > (std::numeric_limits<T>::max() - digit) / 10) return err(integer_text_reason::kTooLarge);
            value = static_cast<T>(value * 10 + digit);
        }
    }
    return value;
}

}  // namespace ombrelix
