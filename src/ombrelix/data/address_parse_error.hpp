#pragma once
// Addresses given as text (the embedded tables, user input) and as big-endian byte strings (address
// fields of the data service's messages).
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "ombrelix/base/result.hpp"
#include "ombrelix/core/eth_addr.hpp"

namespace ombrelix::data {

struct AddressParseError {
    enum class Kind { InvalidPrefix, InvalidLength, InvalidByte };

    Kind kind;
    // InvalidByte: the offending byte and its position after "0x".
    std::uint8_t byte = 0;
    std::size_t position = 0;

    // "input string has an invalid prefix", "input string has an invalid number of bytes",
    // "Invalid byte <c> at position <n>" (the byte shown as the character of the same code point).
    std::string text() const;

    friend bool operator==(const AddressParseError&, const AddressParseError&) = default;
};

// "0x" (lower-case x) followed by exactly 40 hexadecimal digits of either case. Checked in this order: the
// prefix, an odd byte length, the length after the prefix, then each digit.
Result<core::EthAddr, AddressParseError> parse_hex_address(std::string_view text);

// A big-endian number of at most 20 bytes, filling the address from the right (an empty string is the
// zero address). Longer strings fail with InvalidLength, even when their extra leading bytes are zero.
Result<core::EthAddr, AddressParseError> address_from_be_bytes(std::span<const std::uint8_t> bytes);

}  // namespace ombrelix::data
