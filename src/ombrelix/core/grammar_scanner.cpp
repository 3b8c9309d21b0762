/*
 * Implements GrammarScanner's lexical rules and the wording of parse failures. Every rule reads
 * through at(), which yields '\0' past the end, so no rule needs its own bounds test and none
 * matches beyond the text. Each rule returns the end of its match or nothing. locate turns a byte
 * offset into a line and a column, which error_at_text and expected_text then put into words.
 */
#include "ombrelix/core/grammar_scanner.hpp"

#include <algorithm>

#include "ombrelix/base/ascii.hpp"

namespace ombrelix::core {

std::size_t GrammarScanner::whitespace(std::size_t pos) const {
    while (at(pos) == ' ' || at(pos) == '\t' || at(pos) == '\n') ++pos;
    return pos;
}

std::optional<std::size_t> GrammarScanner::identifier(std::size_t pos) const {
    if (!ascii::is_identifier_start(at(pos))) return std::nullopt;
    ++pos;
    while (ascii::is_identifier_continue(at(pos))) ++pos;
    return pos;
}

std::optional<std::size_t> GrammarScanner::address(std::size_t pos) const {
    // A short text fails inside the loop because at() gives '\0', which is no hex digit: for
    // "0x12" the check fails at i = pos + 4.
    if (at(pos) != '0' || at(pos + 1) != 'x') return std::nullopt;
    for (std::size_t i = pos + 2; i < pos + 42; ++i) {
        if (!ascii::is_hex_digit(at(i))) return std::nullopt;
    }
    return pos + 42;
}

std::optional<std::size_t> GrammarScanner::integer(std::size_t pos) const {
    // A leading zero ends the integer at once, leaving any later digits to the caller.
    if (at(pos) == '0') return pos + 1;
    if (at(pos) < '1' || at(pos) > '9') return std::nullopt;
    ++pos;
    while (ascii::is_digit(at(pos))) ++pos;
    return pos;
}

std::optional<std::size_t> GrammarScanner::relative_integer(std::size_t pos) const {
    if (at(pos) == '+' || at(pos) == '-') ++pos;
    return integer(pos);
}

std::optional<NumberSpan> GrammarScanner::number(std::size_t pos) const {
    const std::optional<std::size_t> integer_end = relative_integer(pos);
    if (!integer_end) return std::nullopt;
    // Both ends start at the integer's end, with no exponent yet.
    NumberSpan span{*integer_end, std::nullopt, *integer_end};
    if (at(span.end) == '.') {
        // The dot is taken even with no digit after it, so "1." ends after the dot.
        ++span.end;
        while (ascii::is_digit(at(span.end))) ++span.end;
    }
    if (at(span.end) == 'e' || at(span.end) == 'E') {
        // The e is taken only when a relative integer follows it: "2e" and "2e+" both end after
        // the 2 and leave the e to the caller.
        if (auto exponent_end = relative_integer(span.end + 1)) {
            span.exponent_begin = span.end + 1;
            span.end = *exponent_end;
        }
    }
    return span;
}

std::optional<std::size_t> GrammarScanner::quoted(std::size_t pos) const {
    if (at(pos) != '"') return std::nullopt;
    // With no escapes the first later quote closes the text: in "a\"b" the match ends at the quote
    // right after the backslash.
    const std::size_t close = text_.find('"', pos + 1);
    if (close == std::string_view::npos) return std::nullopt;
    return close + 1;
}

TextLocation locate(std::string_view text, std::size_t offset) {
    TextLocation location;
    location.offset = offset;
    const std::string_view before = text.substr(0, offset);
    location.line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
    const std::size_t line_feed = before.rfind('\n');
    const std::size_t line_start = line_feed == std::string_view::npos ? 0 : line_feed + 1;
    for (char c : before.substr(line_start)) {
        // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so each code point
        // adds one. In "é=" the bytes C3 A9 add 1, which gives "=" column 2.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++location.column;
    }
    return location;
}

std::string error_at_text(const TextLocation& location) {
    return "error at " + std::to_string(location.line) + ":" + std::to_string(location.column) + ": ";
}

std::string expected_text(std::span<const std::string_view> sorted_items) {
    std::string out = "expected ";
    // An empty list still yields a whole message rather than a bare "expected ".
    if (sorted_items.empty()) return out + "<unreported>";
    if (sorted_items.size() == 1) return out.append(sorted_items.front());
    out += "one of ";
    for (std::size_t i = 0; i < sorted_items.size(); ++i) {
        if (i > 0) out += ", ";
        out += sorted_items[i];
    }
    return out;
}

}  // namespace ombrelix::core
