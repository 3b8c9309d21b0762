#include "ombrelix/core/debug_string.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "ombrelix/core/debug_escape_ranges.hpp"
#include "ombrelix/record/utf8.hpp"

namespace ombrelix::core {

bool escaped_in_debug_text(char32_t c) {
    if (c < 0x7F) return c < 0x20;  // ASCII: the controls only
    const auto ranges = debug_escape_ranges();
    // The ranges must be sorted by `first` and must not overlap. upper_bound finds the first range
    // starting after c, so only the range before it can hold c. With ranges [0x80,0x9F] and
    // [0x2000,0x200F], c = 0x200D stops past the end, the previous range is [0x2000,0x200F], and
    // 0x200D <= 0x200F, so it is escaped.
    const auto after = std::upper_bound(ranges.begin(), ranges.end(), c,
                                        [](char32_t v, const CodePointRange& r) { return v < r.first; });
    return after != ranges.begin() && c <= std::prev(after)->last;
}

std::string debug_quoted(std::string_view text) {
    std::string out;
    append_debug_quoted(out, text);
    return out;
}

void append_debug_quoted(std::string& out, std::string_view text) {
    // Enough for a text needing no escape, the text plus its two quotes; escapes only make the
    // string grow past this.
    out.reserve(out.size() + text.size() + 2);
    out.push_back('"');
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        switch (c) {
            case '\0':
                out += "\\0";
                ++i;
                continue;
            case '\t':
                out += "\\t";
                ++i;
                continue;
            case '\n':
                out += "\\n";
                ++i;
                continue;
            case '\r':
                out += "\\r";
                ++i;
                continue;
            case '"':
                out += "\\\"";
                ++i;
                continue;
            case '\\':
                out += "\\\\";
                ++i;
                continue;
            default: break;
        }
        // A length of 0 means the bytes at i start no well-formed sequence, so just this byte is
        // written as \xHH and scanning resumes at the next byte.
        const int length = record::utf8_sequence_length(text, i);
        if (length == 0) {
            fmt::format_to(std::back_inserter(out), "\\x{:02X}", static_cast<unsigned char>(c));
            ++i;
            continue;
        }
        const char32_t code_point = record::decode_utf8(text, i, length);
        if (escaped_in_debug_text(code_point)) {
            fmt::format_to(std::back_inserter(out), "\\u{{{:x}}}", static_cast<std::uint32_t>(code_point));
        } else {
            // Copies the original bytes of the sequence rather than re-encoding the decoded value.
            out.append(text.substr(i, static_cast<std::size_t>(length)));
        }
        i += static_cast<std::size_t>(length);
    }
    out.push_back('"');
}

}  // namespace ombrelix::core
