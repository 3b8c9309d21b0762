/*
 * Parses the data-source url by hand into an Endpoint. The scheme is checked for URI scheme
 * characters, the authority is cut before any path, query or fragment, and an optional port is
 * split off. The host must be a name, an IPv4 address or a bracketed IPv6 literal. Every failure
 * returns the same transport error.
 */
#include "ombrelix/data/grpc/endpoint.hpp"

#include <charconv>

#include "ombrelix/base/ascii.hpp"

namespace ombrelix::data {

namespace {

using ascii::is_digit;
using ascii::is_hex_digit;
using ascii::is_letter;

TransportError invalid_uri() { return {TransportError::Kind::Transport, "invalid URI"}; }

bool is_scheme(std::string_view s) {
    if (s.empty() || !is_letter(s[0])) return false;
    for (char c : s)
        if (!is_letter(c) && !is_digit(c) && c != '+' && c != '-' && c != '.') return false;
    return true;
}

bool is_host_name(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!is_letter(c) && !is_digit(c) && c != '-' && c != '.' && c != '_') return false;
    return true;
}

bool is_ipv6_literal(std::string_view s) {
    // At least two characters must sit between the brackets: "[::]" passes, "[:]" does not.
    if (s.size() < 4 || s.front() != '[' || s.back() != ']') return false;
    for (char c : s.substr(1, s.size() - 2))
        if (!is_hex_digit(c) && c != ':' && c != '.') return false;
    return true;
}

// OR-ing 0x20 lowercases ASCII letters, so "HTTPS" and "Https" also select TLS.
bool is_https(std::string_view scheme) {
    if (scheme.size() != 5) return false;
    for (std::size_t i = 0; i < 5; ++i)
        if ((scheme[i] | 0x20) != "https"[i]) return false;
    return true;
}

}  // namespace

std::string Endpoint::target() const { return "dns:///" + host + ":" + std::to_string(port); }

Result<Endpoint, TransportError> parse_endpoint(std::string_view url) {
    const std::size_t scheme_end = url.find("://");
    if (scheme_end == std::string_view::npos || !is_scheme(url.substr(0, scheme_end))) return err(invalid_uri());
    Endpoint endpoint;
    endpoint.tls = is_https(url.substr(0, scheme_end));

    std::string_view authority = url.substr(scheme_end + 3);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    // The port follows the last colon that is not inside an IPv6 literal.
    const std::size_t bracket = authority.rfind(']');
    const std::size_t colon = authority.rfind(':');
    std::string_view host = authority;
    std::uint16_t port = endpoint.tls ? 443 : 80;
    if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
        host = authority.substr(0, colon);
        const std::string_view digits = authority.substr(colon + 1);
        if (!digits.empty()) {
            // Parsing into uint16_t rejects values above 65535, a sign, or trailing characters.
            const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
            if (ec != std::errc() || end != digits.data() + digits.size()) return err(invalid_uri());
        }
    }
    // Userinfo such as "user@host" fails here, since '@' is not a host character.
    if (!is_host_name(host) && !is_ipv6_literal(host)) return err(invalid_uri());
    endpoint.host = std::string(host);
    endpoint.port = port;
    return endpoint;
}

}  // namespace ombrelix::data
