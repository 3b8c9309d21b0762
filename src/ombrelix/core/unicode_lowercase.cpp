/*
 * Lower-cases UTF-8 text one code point at a time. ASCII letters are shifted directly. Other valid
 * sequences are decoded, looked up by binary search in the runs from lowercase_runs() and
 * re-encoded. Bytes that do not begin a valid sequence are copied unchanged, and U+0130 is handled
 * on its own because its lower case is two code points.
 */
#include "ombrelix/core/unicode_lowercase.hpp"

#include <algorithm>

#include "ombrelix/core/lowercase_mappings.hpp"
#include "ombrelix/record/utf8.hpp"

namespace ombrelix::core {
namespace {

constexpr char32_t kCapitalIWithDot = 0x130;

char32_t lowercase_code_point(char32_t c) {
    const auto runs = lowercase_runs();
    // The runs must be sorted by `first`. upper_bound returns the first run starting above c, so
    // the run just before it is the only one that can contain c.
    const auto after = std::upper_bound(runs.begin(), runs.end(), c,
                                        [](char32_t value, const LowercaseRun& run) { return value < run.first; });
    if (after == runs.begin()) return c;
    const LowercaseRun& run = *(after - 1);
    // A run maps every step-th code point from first through last. With first 0x100 and step 2,
    // 0x102 is shifted by delta and 0x101 is returned as it is.
    if (c > run.last || (c - run.first) % run.step != 0) return c;
    return static_cast<char32_t>(static_cast<std::int32_t>(c) + run.delta);
}

}  // namespace

std::string unicode_lowercase(std::string_view text) {
    std::string out;
    // Only a size hint: U+0130 grows from two bytes to three, and some mappings may change the
    // encoded length.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            out += (byte >= 'A' && byte <= 'Z') ? static_cast<char>(byte + ('a' - 'A')) : static_cast<char>(byte);
            ++i;
            continue;
        }
        const int length = record::utf8_sequence_length(text, i);
        // Zero means no valid sequence starts at i, so that one byte is copied and decoding
        // resumes at the next byte.
        if (length == 0) {
            out += text[i++];
            continue;
        }
        const char32_t c = record::decode_utf8(text, i, length);
        // Checked before the run lookup, since a run maps one code point to exactly one code
        // point.
        if (c == kCapitalIWithDot) {
            out += "i\xCC\x87";  // i and U+0307 COMBINING DOT ABOVE
        } else {
            record::append_utf8(out, lowercase_code_point(c));
        }
        i += static_cast<std::size_t>(length);
    }
    return out;
}

}  // namespace ombrelix::core
