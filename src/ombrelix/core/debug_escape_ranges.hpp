#pragma once
// The code points a debug text writes as \u{...}: characters that are not printable (controls, format
// characters such as zero-width and bidirectional controls, separators other than the space, unassigned and
// private-use code points), combining marks and the other grapheme extenders. Generated from the Unicode
// database by scripts/generate_debug_escape_ranges.
#include <span>

namespace ombrelix::core {

struct CodePointRange {
    char32_t first;
    char32_t last;
};

// Ascending, disjoint, inclusive ranges.
std::span<const CodePointRange> debug_escape_ranges();

}  // namespace ombrelix::core
