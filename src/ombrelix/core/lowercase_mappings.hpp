#pragma once
// The Unicode lower-case mapping, as runs of code points that map the same distance away: from `first` to
// `last`, every `step`-th code point c maps to c + `delta`. Generated from the Unicode database by
// scripts/generate_lowercase_mappings (U+0130, whose lower case is two code points, is not in it).
#include <cstdint>
#include <span>

namespace ombrelix::core {

struct LowercaseRun {
    char32_t first;
    char32_t last;
    std::int32_t delta;
    std::uint8_t step;
};

// Ascending, disjoint runs.
std::span<const LowercaseRun> lowercase_runs();

}  // namespace ombrelix::core
