#pragma once
// Locale-free ASCII character classes and digit values, for the hand-written readers of names, addresses
// and numbers.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ombrelix::ascii {

constexpr bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_identifier_start(char c) { return is_letter(c) || c == '_'; }
constexpr bool is_identifier_continue(char c) { return is_identifier_start(c) || is_digit(c); }

// The value of a digit of a base up to 36: '0'-'9' are 0-9, letters of either case 10-35; -1 for any other
// character. A caller of base b refuses values >= b.
constexpr int digit_value(char c) {
    if (is_digit(c)) return c - '0';
    if (is_letter(c)) return (c | 0x20) - 'a' + 10;
    return -1;
}
constexpr bool is_hex_digit(char c) { return static_cast<unsigned>(digit_value(c)) < 16; }
// The value of a hexadecimal digit (either case), or -1.
constexpr int hex_value(char c) { return is_hex_digit(c) ? digit_value(c) : -1; }
// The lower-case hexadecimal digit of a value below 16.
constexpr char lower_hex_digit(unsigned value) { return "0123456789abcdef"[value & 15]; }
// Appends two lower-case hexadecimal digits per byte.
inline void append_lower_hex(std::string& out, std::span<const std::uint8_t> bytes) {
    for (std::uint8_t b : bytes) {
        out += lower_hex_digit(b >> 4);
        out += lower_hex_digit(b);
    }
}

// Removes a "0x", "0o" or "0b" prefix (either letter case) from `text` and gives its base (16, 8, 2); gives
// 10 and leaves `text` as it is when there is none.
constexpr unsigned take_radix_prefix(std::string_view& text) {
    if (text.size() < 2 || text[0] != '0') return 10;
    unsigned base = 10;
    switch (text[1] | 0x20) {
        case 'x': base = 16; break;
        case 'o': base = 8; break;
        case 'b': base = 2; break;
        default: return 10;
    }
    text.remove_prefix(2);
    return base;
}

}  // namespace ombrelix::ascii
