#pragma once
// What the hand-written grammars of one-line texts share (composed identifiers, conditions): the lexical
// rules, each matched as a unit at a position (the end of the match, or nothing; a rule records nothing
// itself), and the way a failure is placed and worded ("error at L:C: expected one of a, b").
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ombrelix::core {

// Where a number's parts end: the integer part (sign included) runs from the number's start to
// `integer_end`; an exponent, when there is one, from `exponent_begin` (after the e) to `end`.
struct NumberSpan {
    std::size_t integer_end = 0;
    std::optional<std::size_t> exponent_begin;
    std::size_t end = 0;
};

class GrammarScanner {
public:
    explicit GrammarScanner(std::string_view text) : text_(text) {}

    std::string_view text() const { return text_; }
    // The character at `pos`, or '\0' past the end.
    char at(std::size_t pos) const { return pos < text_.size() ? text_[pos] : '\0'; }
    std::string_view slice(std::size_t begin, std::size_t end) const { return text_.substr(begin, end - begin); }
    bool starts_with(std::size_t pos, std::string_view token) const {
        return pos <= text_.size() && text_.substr(pos).starts_with(token);
    }

    // Spaces, tabs and line feeds (a carriage return is not whitespace).
    std::size_t whitespace(std::size_t pos) const;
    // A letter or underscore, then letters, digits and underscores.
    std::optional<std::size_t> identifier(std::size_t pos) const;
    // "0x" and exactly 40 hexadecimal digits; whatever follows the 40th digit is not looked at.
    std::optional<std::size_t> address(std::size_t pos) const;
    // "0", else a non-zero digit and any digits ("007" matches only the "0").
    std::optional<std::size_t> integer(std::size_t pos) const;
    // An optional sign directly followed by an integer.
    std::optional<std::size_t> relative_integer(std::size_t pos) const;
    // A relative integer, an optional "." with any digits, an optional e or E directly followed by a
    // relative integer (an e not so followed is not part of the number).
    std::optional<NumberSpan> number(std::size_t pos) const;
    // A double-quoted text without escapes (line feeds included): the end after the closing quote.
    std::optional<std::size_t> quoted(std::size_t pos) const;

private:
    std::string_view text_;
};

struct TextLocation {
    std::size_t line = 1;    // 1 + the line feeds before the offset
    std::size_t column = 1;  // 1 + the characters (code points) between the line's start and the offset
    std::size_t offset = 0;  // in bytes

    friend bool operator==(const TextLocation&, const TextLocation&) = default;
};

TextLocation locate(std::string_view text, std::size_t offset);

// "error at L:C: "; then the expected items, already sorted: "expected <unreported>" when there is none,
// "expected a" for one, "expected one of a, b" for several.
std::string error_at_text(const TextLocation& location);
std::string expected_text(std::span<const std::string_view> sorted_items);

}  // namespace ombrelix::core
