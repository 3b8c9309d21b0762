#pragma once
// The address of the Ethereum node: the "eth-rpc" url with the API key as the query parameter "api-key".
// The key never appears in a message: `redacted_url` and `scrub_api_key` replace it by "<redacted>".
#include <optional>
#include <string>
#include <string_view>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/data/config/api_key_text.hpp"
#include "ombrelix/data/config/data_source.hpp"

namespace ombrelix::data::node {

// url, url?api-key=K, or url&api-key=K when the url has a query already; the key percent-encoded outside
// A-Z a-z 0-9 - . _ ~.
std::string node_url(const EndpointDescriptor& endpoint);

// An absolute http or https URL with a host, checked before any request is made.
struct ParsedUrl {
    std::string text;
    std::string scheme;  // lower case
};
// Fails with "relative URL without a base", "invalid URL", "unsupported URL scheme \"file\": a node URL must
// use http or https", "empty host" or "invalid port number".
Result<ParsedUrl, Error> parse_absolute_url(std::string_view text);
// The refusal of a URL whose scheme is `scheme` (lower case).
std::string unsupported_scheme_text(std::string_view scheme);

// The url with the value of its "api-key" parameter shown as "<redacted>". Texts that may hold the key
// otherwise go through `scrub_api_key` (api_key_text.hpp).
std::string redacted_url(std::string_view url);

}  // namespace ombrelix::data::node
