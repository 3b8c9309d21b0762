#pragma once
// What of an endpoint no text may show, and the one scrubber of the texts around its requests. The data
// service's API key travels in metadata; a node's key travels in its URL: the "api-key" parameter, or put
// there by a hosted node's own scheme (a key in the path, "https://host/v3/<key>", in another query parameter
// or in the userinfo, which the transport sends as an "Authorization: Basic" header). Any text that came back
// from a peer (an HTTP error body, a JSON-RPC error, a gRPC status) may echo the request, and with it the key,
// so such texts are shown only after `EndpointSecrets::scrub`; the node's URL itself only as `redacted_url`.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ombrelix::data {

class EndpointSecrets {
public:
    // Nothing secret.
    EndpointSecrets() = default;
    // An API key alone. No key, or an empty one, hides nothing.
    explicit EndpointSecrets(const std::optional<std::string>& api_key);
    // A node URL (as the transport sends it) and the API key inside it. Secret are the key; the whole path and
    // query, and the path alone; each path segment and each query value of 16 characters or more once decoded
    // (the usual length of a key; shorter ones, "v3" or "mainnet", stay readable), and the value of "api-key"
    // whatever its length; the userinfo, and its user and password of 16 characters or more.
    static EndpointSecrets of_url(std::string_view url, const std::optional<std::string>& api_key);

    // `text` with every secret replaced by "<redacted>": each as written, percent-decoded, percent-encoded, as
    // it stands inside a JSON string, and the userinfo as its Basic credentials in base64; the hex digits of a
    // "%XX" escape in any case ("%2F", "%2f"). Where two overlap, the longer is replaced.
    std::string scrub(std::string_view text) const { return scrub_prefix(text, text.size()); }
    // The scrubbed text of `text`'s first `length` bytes; a secret that begins within them is replaced whole.
    std::string scrub_prefix(std::string_view text, std::size_t length) const;

private:
    // `piece` in all its forms; `query` also reads "+" as a space.
    void add(std::string_view piece, bool query = false);
    void add_form(std::string form);

    std::vector<std::string> forms_;       // longest first
    std::array<bool, 256> first_bytes_{};  // the bytes a form begins with
};

// `text` with every byte outside A-Z a-z 0-9 - . _ ~ written as "%XX" (upper-case hex).
std::string percent_encoded(std::string_view text);

// A node URL as it may be shown: "scheme://host[:port]", then "/<redacted>" when it has a userinfo, a path
// beyond "/" or a query; a text that is no URL is "<redacted>" whole.
std::string redacted_url(std::string_view url);

}  // namespace ombrelix::data
