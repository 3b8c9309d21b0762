/*
 * Builds EthAddr values from "0x" hex text or from big-endian bytes. The first problem found is
 * reported as an AddressParseError, and for a bad digit the error also records the byte and its
 * position.
 */
#include "ombrelix/data/address_parse_error.hpp"

#include <algorithm>

#include "ombrelix/base/ascii.hpp"

namespace ombrelix::data {

namespace {

// The byte taken as the Unicode code point of the same value, written in UTF-8.
std::string latin1_char(std::uint8_t byte) {
    if (byte < 0x80) return std::string(1, static_cast<char>(byte));
    // Bytes 0x80 to 0xFF need two UTF-8 bytes. For example, 0xE9 becomes 0xC3 0xA9: the top two
    // bits go into the lead byte and the low six bits into the continuation byte.
    return {static_cast<char>(0xC0 | (byte >> 6)), static_cast<char>(0x80 | (byte & 0x3F))};
}

}  // namespace

std::string AddressParseError::text() const {
    switch (kind) {
        case Kind::InvalidPrefix: return "input string has an invalid prefix";
        case Kind::InvalidLength: return "input string has an invalid number of bytes";
        case Kind::InvalidByte: return "Invalid byte " + latin1_char(byte) + " at position " + std::to_string(position);
    }
    return {};
}

Result<core::EthAddr, AddressParseError> parse_hex_address(std::string_view text) {
    using Kind = AddressParseError::Kind;
    if (!text.starts_with("0x")) return err(AddressParseError{Kind::InvalidPrefix});
    // An odd total length is reported before the digit count is checked, and both cases give
    // InvalidLength.
    if (text.size() % 2 != 0) return err(AddressParseError{Kind::InvalidLength});
    const std::string_view digits = text.substr(2);
    if (digits.size() != 40) return err(AddressParseError{Kind::InvalidLength});
    core::EthAddr addr;
    for (std::size_t i = 0; i < 40; ++i) {
        const int v = ascii::hex_value(digits[i]);
        // The position is zero-based and counted from the first digit after "0x".
        if (v < 0) return err(AddressParseError{Kind::InvalidByte, static_cast<std::uint8_t>(digits[i]), i});
        // An even i sets the high nibble, and the following odd i ORs in the low one. So "ab"
        // makes the byte 0xa0 and then 0xab.
        addr.bytes[i / 2] = static_cast<std::uint8_t>(i % 2 == 0 ? v << 4 : addr.bytes[i / 2] | v);
    }
    return addr;
}

Result<core::EthAddr, AddressParseError> address_from_be_bytes(std::span<const std::uint8_t> bytes) {
    core::EthAddr addr;
    if (bytes.size() > addr.bytes.size()) return err(AddressParseError{AddressParseError::Kind::InvalidLength});
    // The bytes fill the rightmost positions: {0x12, 0x34} land in bytes 18 and 19, and the
    // leading bytes keep EthAddr's initial value.
    std::copy(bytes.begin(), bytes.end(), addr.bytes.end() - static_cast<std::ptrdiff_t>(bytes.size()));
    return addr;
}

}  // namespace ombrelix::data
