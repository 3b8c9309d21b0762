/*
 * Splits a URL by searching for separators only; every part is a view into the given text.
 */
#include "ombrelix/data/config/url_parts.hpp"

namespace ombrelix::data {

std::optional<UrlParts> split_url(std::string_view text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    UrlParts parts;
    parts.scheme = text.substr(0, colon);
    std::string_view rest = text.substr(colon + 1);
    while (!rest.empty() && (rest.front() == '/' || rest.front() == '\\')) rest.remove_prefix(1);
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    // Uses the last "@": "a@b@host" gives userinfo "a@b" and host "host".
    const std::size_t at_sign = authority.rfind('@');
    if (at_sign != std::string_view::npos) parts.userinfo = authority.substr(0, at_sign);
    parts.host_port = at_sign == std::string_view::npos ? authority : authority.substr(at_sign + 1);
    rest.remove_prefix(authority.size());
    parts.path_and_query = rest.substr(0, rest.find('#'));
    return parts;
}

}  // namespace ombrelix::data
