#pragma once
// The refusal of a fixed-width integer conversion whose value does not fit the target width.
#include <cstdint>
#include <string>

namespace ombrelix::num {

struct ConversionError {
    enum class Reason : std::uint8_t { Negative, TooLarge };

    Reason reason;
    unsigned target_bits;
    bool target_signed = false;

    // "Uint conversion error: Negative values cannot be represented as Uint<32>",
    // "Uint conversion error: Value is too large for Uint<128>" (Int<N> for a signed target).
    std::string text() const;

    friend bool operator==(const ConversionError&, const ConversionError&) = default;
};

}  // namespace ombrelix::num
