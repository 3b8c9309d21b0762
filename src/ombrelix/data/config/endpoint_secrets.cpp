#include "ombrelix/data/config/endpoint_secrets.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "ombrelix/base/ascii.hpp"
#include "ombrelix/data/config/url_parts.hpp"
#include "ombrelix/record/json_writer.hpp"

namespace ombrelix::data {
namespace {

constexpr std::string_view kRedacted = "<redacted>";
// Shorter path segments and query values are words of the node's address, not keys.
constexpr std::size_t kKeyLength = 16;

bool unreserved(char c) {
    return ascii::is_letter(c) || ascii::is_digit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

// `text` with each "%XX" turned into its byte (a "%" without two hex digits stays), and "+" into a space
// when `plus_is_space`.
std::string percent_decoded(std::string_view text, bool plus_is_space) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int high = text[i] == '%' && i + 2 < text.size() ? ascii::hex_value(text[i + 1]) : -1;
        const int low = high >= 0 ? ascii::hex_value(text[i + 2]) : -1;
        if (low >= 0) {
            out += static_cast<char>(high << 4 | low);
            i += 2;
        } else {
            out += plus_is_space && text[i] == '+' ? ' ' : text[i];
        }
    }
    return out;
}

// The text as a JSON writer puts it between the quotes of a string.
std::string json_escaped(std::string_view text) {
    std::string quoted;
    record::append_json_string(quoted, text);
    return quoted.substr(1, quoted.size() - 2);
}

// Whether a piece of the URL is as long as a key, counted in what it stands for (its decoded bytes).
bool long_enough(std::string_view piece, bool query) { return percent_decoded(piece, query).size() >= kKeyLength; }

std::string base64(std::string_view bytes) {
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        std::uint32_t group = 0;
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        for (std::size_t k = 0; k < 3; ++k)
            group = group << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        for (std::size_t k = 0; k < 4; ++k) out += k <= n ? kDigits[(group >> (18 - 6 * k)) & 0x3f] : '=';
    }
    return out;
}

// Calls `each` with the pieces of `text` between the separators `separator`.
template <class F>
void for_each_piece(std::string_view text, char separator, F each) {
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find(separator, start), text.size());
        each(text.substr(start, end - start));
        start = end + 1;
    }
}

// Whether `text` begins with `form`, the hex digits of the form's "%XX" escapes read in either case: a node
// may echo a "%2F" of the request as "%2f" (or "%C3%BA" as "%c3%Ba").
bool begins_with_form(std::string_view text, std::string_view form) {
    if (text.size() < form.size()) return false;
    std::size_t escape_end = 0;  // the end of the escape whose digits are being read
    for (std::size_t i = 0; i < form.size(); ++i) {
        if (form[i] == '%' && i + 2 < form.size() && ascii::is_hex_digit(form[i + 1]) &&
            ascii::is_hex_digit(form[i + 2]))
            escape_end = i + 3;
        const bool same = i < escape_end && form[i] != '%' ? ascii::hex_value(text[i]) == ascii::hex_value(form[i])
                                                           : text[i] == form[i];
        if (!same) return false;
    }
    return true;
}

}  // namespace

EndpointSecrets::EndpointSecrets(const std::optional<std::string>& api_key) {
    if (api_key) add(*api_key);
}

EndpointSecrets EndpointSecrets::of_url(std::string_view url, const std::optional<std::string>& api_key) {
    EndpointSecrets secrets(api_key);
    const auto parts = split_url(url);
    if (!parts) return secrets;
    const std::string_view request = parts->path_and_query;
    const std::string_view path = request.substr(0, request.find('?'));
    if (request != "/") secrets.add(request);
    if (path != "/") secrets.add(path);
    for_each_piece(path, '/', [&](std::string_view segment) {
        if (long_enough(segment, false)) secrets.add(segment);
    });
    if (path.size() < request.size()) {
        for_each_piece(request.substr(path.size() + 1), '&', [&](std::string_view pair) {
            const std::size_t equals = pair.find('=');
            const std::string_view value = equals == std::string_view::npos ? pair : pair.substr(equals + 1);
            if (long_enough(value, true) || pair.starts_with("api-key=")) secrets.add(value, true);
        });
    }
    const std::string_view userinfo = parts->userinfo;
    if (!userinfo.empty()) {
        secrets.add(userinfo);
        const std::size_t colon = std::min(userinfo.find(':'), userinfo.size());
        const std::string_view user = userinfo.substr(0, colon);
        const std::string_view password = userinfo.substr(std::min(colon + 1, userinfo.size()));
        for (std::string_view part : {user, password})
            if (long_enough(part, false)) secrets.add(part);
        // What the transport sends for it: "Authorization: Basic " and this.
        secrets.add_form(base64(percent_decoded(user, false) + ":" + percent_decoded(password, false)));
    }
    return secrets;
}

void EndpointSecrets::add(std::string_view piece, bool query) {
    const std::string decoded = percent_decoded(piece, query);
    for (std::string form : {std::string(piece), decoded, percent_decoded(piece, false), percent_encoded(decoded)}) {
        add_form(json_escaped(form));
        add_form(std::move(form));
    }
}

void EndpointSecrets::add_form(std::string form) {
    if (form.empty() || std::find(forms_.begin(), forms_.end(), form) != forms_.end()) return;
    first_bytes_[static_cast<unsigned char>(form.front())] = true;
    const auto at =
        std::find_if(forms_.begin(), forms_.end(), [&](const std::string& f) { return f.size() < form.size(); });
    forms_.insert(at, std::move(form));
}

std::string EndpointSecrets::scrub_prefix(std::string_view text, std::size_t length) const {
    const std::size_t end = std::min(length, text.size());
    std::string out;
    std::size_t at = 0;
    while (at < end) {
        std::size_t next = at;
        while (next < end && !first_bytes_[static_cast<unsigned char>(text[next])]) ++next;
        out.append(text.substr(at, next - at));
        if (next == end) break;
        const std::string_view rest = text.substr(next);
        const auto form =
            std::find_if(forms_.begin(), forms_.end(), [&](const std::string& f) { return begins_with_form(rest, f); });
        if (form == forms_.end()) {
            out += text[next];
            at = next + 1;
        } else {
            out += kRedacted;
            at = next + form->size();
        }
    }
    return out;
}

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

std::string redacted_url(std::string_view url) {
    const auto parts = split_url(url);
    if (!parts) return std::string(kRedacted);
    std::string shown = fmt::format("{}://{}", parts->scheme, parts->host_port);
    if (!parts->userinfo.empty() || parts->path_and_query.size() > 1 || parts->path_and_query.starts_with('?'))
        return shown + "/" + std::string(kRedacted);
    return shown + std::string(parts->path_and_query);
}

}  // namespace ombrelix::data
