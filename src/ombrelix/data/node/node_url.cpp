#include "ombrelix/data/node/node_url.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "ombrelix/base/ascii.hpp"

namespace ombrelix::data::node {
namespace {

bool alphanumeric(char c) { return ascii::is_letter(c) || ascii::is_digit(c); }

}  // namespace

std::string node_url(const EndpointDescriptor& endpoint) {
    if (!endpoint.api_key) return endpoint.url;
    const char joint = endpoint.url.find('?') == std::string::npos ? '?' : '&';
    return endpoint.url + joint + "api-key=" + percent_encoded(*endpoint.api_key);
}

Result<ParsedUrl, Error> parse_absolute_url(std::string_view text) {
    const std::size_t colon = text.find(':');
    const bool has_scheme = colon != std::string_view::npos && colon > 0 && ascii::is_letter(text[0]) &&
                            std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(colon),
                                        [](char c) { return alphanumeric(c) || c == '+' || c == '-' || c == '.'; });
    if (!has_scheme) return err(Error("relative URL without a base"));
    ParsedUrl parsed{std::string(text), std::string(text.substr(0, colon))};
    for (char& c : parsed.scheme) c = static_cast<char>(c | (ascii::is_letter(c) ? 0x20 : 0));
    for (char c : text)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return err(Error("invalid URL"));
    // Any other scheme would have the transport read local files or speak other protocols to other hosts.
    if (parsed.scheme != "http" && parsed.scheme != "https") return err(Error(unsupported_scheme_text(parsed.scheme)));
    std::string_view rest = text.substr(colon + 1);
    while (!rest.empty() && (rest.front() == '/' || rest.front() == '\\')) rest.remove_prefix(1);
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    const std::size_t at_sign = authority.rfind('@');
    const std::string_view host_port = at_sign == std::string_view::npos ? authority : authority.substr(at_sign + 1);
    // The port follows the last colon, or for a bracketed IPv6 host the colon after the bracket.
    const bool bracketed = host_port.starts_with('[');
    const std::size_t bracket_end = bracketed ? host_port.find(']') : 0;
    const std::size_t port_colon =
        bracketed ? (bracket_end == std::string_view::npos ? bracket_end : host_port.find(':', bracket_end))
                  : host_port.rfind(':');
    const std::string_view host = host_port.substr(0, port_colon);
    if (host.empty()) return err(Error("empty host"));
    if (port_colon != std::string_view::npos) {
        const std::string_view port = host_port.substr(port_colon + 1);
        unsigned value = 0;
        for (char c : port) {
            if (!ascii::is_digit(c) || (value = value * 10 + static_cast<unsigned>(c - '0')) > 65535)
                return err(Error("invalid port number"));
        }
    }
    return parsed;
}

std::string unsupported_scheme_text(std::string_view scheme) {
    return fmt::format("unsupported URL scheme \"{}\": a node URL must use http or https", scheme);
}

std::string redacted_url(std::string_view url) {
    std::string out(url);
    for (std::size_t at = out.find("api-key="); at != std::string::npos; at = out.find("api-key=", at + 1)) {
        const std::size_t value = at + 8;
        const std::size_t end = out.find_first_of("&#", value);
        out.replace(value, (end == std::string::npos ? out.size() : end) - value, "<redacted>");
    }
    return out;
}

}  // namespace ombrelix::data::node
