/*
 * Finds an API key in a text in three forms (as given, percent-encoded, and JSON-escaped) and
 * replaces each occurrence with "<redacted>". `scrub_api_key` runs `replace_all` once per form, in
 * that order, on its own copy of the text.
 */
#include "ombrelix/data/config/api_key_text.hpp"

#include <fmt/format.h>

#include "ombrelix/base/ascii.hpp"
#include "ombrelix/record/json_writer.hpp"

namespace ombrelix::data {
namespace {

bool unreserved(char c) {
    return ascii::is_letter(c) || ascii::is_digit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

void replace_all(std::string& text, std::string_view what, std::string_view with) {
    if (what.empty()) return;
    // The search resumes after the inserted "<redacted>", not after the match, so the replacement
    // is never searched again. For example, key "ab" in "abab" gives two replacements.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

// The key as a JSON writer puts it between the quotes of a string.
std::string json_escaped(std::string_view text) {
    std::string quoted;
    record::append_json_string(quoted, text);
    // `append_json_string` also writes the surrounding quotes, so the first and last bytes are
    // dropped and only the escaped body is kept.
    return quoted.substr(1, quoted.size() - 2);
}

}  // namespace

std::string percent_encoded(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (unreserved(c))
            out += c;
        else
            out += fmt::format("%{:02X}", static_cast<unsigned char>(c));
    }
    return out;
}

std::string scrub_api_key(std::string text, const std::optional<std::string>& api_key) {
    if (!api_key || api_key->empty()) return text;
    replace_all(text, *api_key, "<redacted>");
    replace_all(text, percent_encoded(*api_key), "<redacted>");
    replace_all(text, json_escaped(*api_key), "<redacted>");
    return text;
}

}  // namespace ombrelix::data
