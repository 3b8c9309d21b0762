#pragma once
// The debug form of a text in diagnostics: double-quoted, with backslash, double quote and control
// characters escaped, other characters (non-ASCII included) kept as they are.
#include <string>
#include <string_view>

namespace ombrelix::core {

std::string debug_quoted(std::string_view text);

}  // namespace ombrelix::core
