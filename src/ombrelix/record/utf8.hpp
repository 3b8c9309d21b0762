#pragma once
// UTF-8 validation with the fault texts readers report ("invalid utf-8 sequence of 1 bytes from index 3",
// "incomplete utf-8 byte sequence from index 5").
#include <cstddef>
#include <string>
#include <string_view>

namespace ombrelix::record {

struct Utf8Fault {
    std::size_t valid_up_to = 0;
    int error_len = 0;  // 1 to 3: the invalid sequence's length; 0: the input ends inside a sequence
    std::string text() const;
};

// True when `s` is valid UTF-8; otherwise false with the first fault in `fault` (when given).
bool valid_utf8(std::string_view s, Utf8Fault* fault = nullptr);

// `s` with every invalid sequence replaced by U+FFFD.
std::string lossy_utf8(std::string_view s);

// The length of the valid UTF-8 sequence starting at s[i] (1 to 4), or 0 when the bytes there are not one.
int utf8_sequence_length(std::string_view s, std::size_t i);
// The code point of the valid sequence of `length` bytes starting at s[i].
char32_t decode_utf8(std::string_view s, std::size_t i, int length);

// Appends the UTF-8 bytes of a code point.
void append_utf8(std::string& out, char32_t cp);

// The whole UTF-8 character that starts at text[i] (as its lead byte announces it, cut at the text's end),
// for messages that quote a bad character.
std::string_view utf8_char_at(std::string_view text, std::size_t i);

}  // namespace ombrelix::record
