#pragma once
// How deep a TOML text nests, checked on the raw text before the TOML library parses it: the library
// recurses once per key segment and overflows the stack on keys some thousands of levels deep, so such a
// text must never reach it.
#include <string_view>

#include "ombrelix/record/reader.hpp"

namespace ombrelix::record {

// Tables and arrays a TOML document may nest, the root table included (the JSON and YAML readers' limit).
inline constexpr int kTomlMaxDepth = 128;

// Fails with "recursion limit exceeded" at the key segment or bracket that opens the table or array one
// level too deep. Counts the tables and arrays that table headers, dotted keys, inline tables and arrays
// open, at least as many as the document has (arrays of tables nest further: the conversion checks those).
// A text the scan does not follow is left to the library, which reports its syntax error.
Status check_toml_nesting(std::string_view text);

}  // namespace ombrelix::record
