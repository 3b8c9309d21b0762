#pragma once
// Texts in Unicode lower case, as names built from symbols people wrote ("WÉTH" gives "wéth").
#include <string>
#include <string_view>

namespace ombrelix::core {

// Every code point by its lower-case mapping (U+0130 becomes "i" and U+0307); bytes that are not UTF-8 are
// kept as they are. A capital sigma always becomes σ: the final form ς is not chosen by position.
std::string unicode_lowercase(std::string_view text);

}  // namespace ombrelix::core
