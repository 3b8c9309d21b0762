#pragma once
// The address of the Ethereum node: the "eth-rpc" url with the API key as the query parameter "api-key".
// The key never appears in a message: `redacted_url` and `scrub_api_key` replace it by "<redacted>".
#include <optional>
#include <string>
#include <string_view>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/data/config/data_source.hpp"

namespace ombrelix::data::node {

// url, url?api-key=K, or url&api-key=K when the url has a query already; the key percent-encoded outside
// A-Z a-z 0-9 - . _ ~.
std::string node_url(const EndpointDescriptor& endpoint);

// An absolute URL ("scheme:..." with a host for http and https), checked before any request is made.
struct ParsedUrl {
    std::string text;
    std::string scheme;  // lower case
};
// Fails with "relative URL without a base", "empty host", "invalid port number" or "invalid URL".
Result<ParsedUrl, Error> parse_absolute_url(std::string_view text);

// The url with the value of its "api-key" parameter shown as "<redacted>".
std::string redacted_url(std::string_view url);
// `text` with every occurrence of `api_key` (as given and percent-encoded) replaced by "<redacted>".
std::string scrub_api_key(std::string text, const std::optional<std::string>& api_key);

}  // namespace ombrelix::data::node
