#pragma once
// The debug form of a text in diagnostics: double-quoted; a double quote and a backslash escaped with a
// backslash; tab, line feed, carriage return and the null character as \t, \n, \r and \0; characters that are
// not printable (controls, zero-width and bidirectional format characters, separators other than the space,
// unassigned code points) and combining marks or other grapheme extenders as \u{hex}, so that a text chosen
// by a user can neither break nor reorder the line it is printed in. Bytes that are not UTF-8 print as \xHH.
// Every other character, non-ASCII included, stays as it is.
#include <string>
#include <string_view>

namespace ombrelix::core {

std::string debug_quoted(std::string_view text);
void append_debug_quoted(std::string& out, std::string_view text);

// Whether a debug text writes the code point as \u{hex}.
bool escaped_in_debug_text(char32_t c);

}  // namespace ombrelix::core
