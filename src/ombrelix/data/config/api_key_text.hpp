#pragma once
// The API key of an endpoint in the texts around a request. The node's URL carries it percent-encoded in its
// query; any text that came back from a peer (an HTTP error body, a JSON-RPC error, a gRPC status) may echo
// the request, and with it the key, so such texts are shown only after `scrub_api_key`.
#include <optional>
#include <string>
#include <string_view>

namespace ombrelix::data {

// `text` with every byte outside A-Z a-z 0-9 - . _ ~ written as "%XX" (upper-case hex).
std::string percent_encoded(std::string_view text);

// `text` with every occurrence of `api_key` replaced by "<redacted>": as given, percent-encoded, and as it
// stands inside a JSON string. No key, or an empty one, leaves the text as it is.
std::string scrub_api_key(std::string text, const std::optional<std::string>& api_key);

}  // namespace ombrelix::data
