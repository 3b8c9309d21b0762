#include "ombrelix/core/debug_string.hpp"

#include <fmt/format.h>

namespace ombrelix::core {
namespace {

// Length of the UTF-8 sequence starting with `lead`, or 0 for a byte that cannot start one.
int utf8_length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 0;
}

}  // namespace

std::string debug_quoted(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out.push_back('"');
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        switch (c) {
            case '\0': out += "\\0"; ++i; continue;
            case '\t': out += "\\t"; ++i; continue;
            case '\n': out += "\\n"; ++i; continue;
            case '\r': out += "\\r"; ++i; continue;
            case '"': out += "\\\""; ++i; continue;
            case '\\': out += "\\\\"; ++i; continue;
            default: break;
        }
        if (c < 0x20 || c == 0x7F) {
            out += fmt::format("\\u{{{:x}}}", c);
            ++i;
            continue;
        }
        const int length = utf8_length(c);
        if (length == 2 && i + 1 < text.size() && c == 0xC2 &&
            static_cast<unsigned char>(text[i + 1]) < 0xA0) {
            // The C1 control characters U+0080..U+009F.
            out += fmt::format("\\u{{{:x}}}", static_cast<unsigned char>(text[i + 1]));
            i += 2;
            continue;
        }
        const std::size_t take = length == 0 ? 1 : std::min<std::size_t>(length, text.size() - i);
        out.append(text.substr(i, take));
        i += take;
    }
    out.push_back('"');
    return out;
}

}  // namespace ombrelix::core
