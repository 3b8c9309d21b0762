#pragma once
// Why a text is not a decimal. Readers of configuration and data files never show these texts (they
// report the whole value as invalid); expression literals and diagnostics may.
#include <cstdint>
#include <string>

namespace ombrelix::num {

enum class DecimalErrorKind : std::uint8_t {
    Empty,            // no digit at all
    InvalidText,      // a character that has no place in a decimal literal
    Overflow,         // the value needs more than 96 bits of mantissa at scale 0
    ScaleTooLarge,    // more than 28 fraction digits demanded by an exponent
    InvalidExponent,  // nothing, or not a 32-bit number, after the e
};

struct DecimalError {
    DecimalErrorKind kind;

    std::string text() const {
        switch (kind) {
            case DecimalErrorKind::Empty: return "Invalid decimal: empty";
            case DecimalErrorKind::InvalidText: return "Invalid decimal: unknown character";
            case DecimalErrorKind::Overflow: return "Invalid decimal: overflow from too many digits";
            case DecimalErrorKind::ScaleTooLarge: return "Scale exceeds the maximum precision allowed: 28";
            case DecimalErrorKind::InvalidExponent: return "Invalid decimal: invalid exponent";
        }
        return "Invalid decimal";
    }
    friend bool operator==(const DecimalError&, const DecimalError&) = default;
};

}  // namespace ombrelix::num
