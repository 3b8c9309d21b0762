#pragma once
// The address of the Ethereum node: the "eth-rpc" url with the API key as the query parameter "api-key".
// Neither the key nor the URL's path, query or userinfo appears in a message: texts show the URL as
// `redacted_url` and go through `EndpointSecrets::of_url(url, key).scrub` (endpoint_secrets.hpp).
#include <optional>
#include <string>
#include <string_view>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/data/config/data_source.hpp"
#include "ombrelix/data/config/endpoint_secrets.hpp"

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

}  // namespace ombrelix::data::node
