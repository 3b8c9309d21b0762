#pragma once
// Helpers for the row tests: MessagePack bodies written as hex, and addresses.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ombrelix/core/eth_addr.hpp"
#include "ombrelix/record/record.hpp"

namespace ombrelix::data::test {

// The address whose twenty bytes are all `byte`.
inline core::EthAddr filled(std::uint8_t byte) {
    core::EthAddr a;
    a.bytes.fill(byte);
    return a;
}

// "95 c4 14" -> {0x95, 0xc4, 0x14}; spaces are ignored.
inline record::Bytes hex_bytes(std::string_view hex) {
    record::Bytes out;
    std::string digits;
    for (char c : hex)
        if (c != ' ') digits += c;
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2) out.push_back(std::stoi(digits.substr(i, 2), nullptr, 16));
    return out;
}

// The bytes of a text, as hex.
inline std::string text_hex(std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : text) {
        out += hex[c >> 4];
        out += hex[c & 15];
    }
    return out;
}

inline std::string repeat(std::string_view unit, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += unit;
    return out;
}

// A 32-byte ABI word of a signed value (two's complement), as hex.
inline std::string abi_word_hex(std::int64_t v) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    for (int i = 31; i >= 0; --i) {
        const int shift = 8 * i;
        const std::uint8_t byte = shift >= 64 ? (v < 0 ? 0xff : 0) : static_cast<std::uint8_t>(v >> shift);
        out += hex[byte >> 4];
        out += hex[byte & 15];
    }
    return out;
}

}  // namespace ombrelix::data::test
