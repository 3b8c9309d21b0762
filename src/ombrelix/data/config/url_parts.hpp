#pragma once
// The pieces of an endpoint URL as written: the scheme, the userinfo, the host and port, and what a request
// carries to the host (its path and query). One split serves the URL's check and the hiding of its secrets.
#include <optional>
#include <string_view>

namespace ombrelix::data {

struct UrlParts {
    std::string_view scheme;          // before the first colon, as written
    std::string_view userinfo;        // before the authority's last "@" (empty: none)
    std::string_view host_port;       // the rest of the authority
    std::string_view path_and_query;  // from the end of the authority to the fragment's "#", which is left out
};

// `text` split after its first colon and the slashes or backslashes that follow it; the authority ends at the
// first "/", "?" or "#". None when `text` has no colon. Nothing is checked.
std::optional<UrlParts> split_url(std::string_view text);

}  // namespace ombrelix::data
