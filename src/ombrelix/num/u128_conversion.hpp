#pragma once
// Turning a decimal into an unsigned 128-bit integer (a wallet holding into a whole number of base units).
#include <cstdint>
#include <string>

#include "ombrelix/base/result.hpp"
#include "ombrelix/num/decimal.hpp"

namespace ombrelix::num {

enum class U128ConversionErrorKind : std::uint8_t { Overflow, Negative, NonInteger, NaN };

struct U128ConversionError {
    U128ConversionErrorKind kind;

    std::string text() const {
        switch (kind) {
            case U128ConversionErrorKind::Overflow: return "Value too large for u128";
            case U128ConversionErrorKind::Negative: return "Cannot convert negative value to u128";
            case U128ConversionErrorKind::NonInteger: return "Cannot convert non-integer value to u128";
            case U128ConversionErrorKind::NaN: return "Cannot convert NaN value to u128";
        }
        return "Cannot convert value to u128";
    }
    friend bool operator==(const U128ConversionError&, const U128ConversionError&) = default;
};

// Checked in this order: NaN, negative (a zero of either sign is not), a nonzero fraction (1500000.0 is
// fine), too large (which a 96-bit mantissa never is).
Result<unsigned __int128, U128ConversionError> to_u128(const Decimal& value);

}  // namespace ombrelix::num
