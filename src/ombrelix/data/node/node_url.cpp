/*
 * Builds the node URL from an endpoint and checks it before any request. `node_url` appends the
 * percent-encoded key as a query parameter. `parse_absolute_url` checks, in this order, the
 * scheme's form, the control characters, the scheme's value, the host and the port, and returns
 * the first failure. None of its error messages contains the URL text.
 */
#include "ombrelix/data/node/node_url.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "ombrelix/base/ascii.hpp"
#include "ombrelix/data/config/url_parts.hpp"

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
    const auto parts = split_url(text);
    // The scheme must start with a letter and hold only letters, digits, '+', '-' and '.'. A
    // failed split also counts as having no scheme.
    const bool has_scheme = parts && !parts->scheme.empty() && ascii::is_letter(parts->scheme[0]) &&
                            std::all_of(parts->scheme.begin(), parts->scheme.end(),
                                        [](char c) { return alphanumeric(c) || c == '+' || c == '-' || c == '.'; });
    if (!has_scheme) return err(Error("relative URL without a base"));
    ParsedUrl parsed{std::string(text), std::string(parts->scheme)};
    // Setting bit 0x20 lower-cases ASCII letters only, so "HTTPS" becomes "https"; digits and '+',
    // '-', '.' are untouched.
    for (char& c : parsed.scheme) c = static_cast<char>(c | (ascii::is_letter(c) ? 0x20 : 0));
    // Any byte up to space, or DEL, anywhere in the text rejects it, including a trailing newline.
    for (char c : text)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return err(Error("invalid URL"));
    // Any other scheme would have the transport read local files or speak other protocols to other hosts.
    if (parsed.scheme != "http" && parsed.scheme != "https") return err(Error(unsupported_scheme_text(parsed.scheme)));
    const std::string_view host_port = parts->host_port;
    // The port follows the last colon, or for a bracketed IPv6 host the colon after the bracket.
    const bool bracketed = host_port.starts_with('[');
    const std::size_t bracket_end = bracketed ? host_port.find(']') : 0;
    // In "[::1]:8545" the colon after ']' is found; "[::1]" has none, so the whole text is the
    // host. An unclosed '[' also gives npos.
    const std::size_t port_colon =
        bracketed ? (bracket_end == std::string_view::npos ? bracket_end : host_port.find(':', bracket_end))
                  : host_port.rfind(':');
    const std::string_view host = host_port.substr(0, port_colon);
    if (host.empty()) return err(Error("empty host"));
    if (port_colon != std::string_view::npos) {
        const std::string_view port = host_port.substr(port_colon + 1);
        unsigned value = 0;
        // The bound is checked after every digit, so 65536 fails on its last digit and the value
        // never grows past 655359.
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

}  // namespace ombrelix::data::node
