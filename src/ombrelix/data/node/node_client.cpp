/*
 * Assembles node clients: the layered transport, the redacted display URL and two factories that
 * go from configuration to a shared client. Requests pass from the JsonRpcClient down through the
 * caching layer and the rate-limit retrying layer, and then to HTTP. The factories check the URL
 * before building anything, so a bad address fails early with a message scrubbed of the URL and
 * key.
 */
#include "ombrelix/data/node/node_client.hpp"

#include "ombrelix/core/debug_string.hpp"
#include "ombrelix/data/config/data_source_config.hpp"
#include "ombrelix/data/node/caching_transport.hpp"
#include "ombrelix/data/node/node_url.hpp"

namespace ombrelix::data::node {
namespace {

std::shared_ptr<Transport> transport_stack(std::string url, std::optional<std::string> api_key,
                                           std::shared_ptr<const CacheStore> store, HttpSettings http,
                                           RetrySettings retry) {
    // Each layer wraps the one built before it, so the cache sees a request first and HTTP sees it
    // last.
    auto http_transport = std::make_shared<HttpTransport>(std::move(url), std::move(api_key), http);
    auto retrying = std::make_shared<RetryTransport>(std::move(http_transport), retry);
    return std::make_shared<CachingTransport>(std::move(retrying), std::move(store));
}

}  // namespace

NodeClient::NodeClient(std::string url, std::optional<std::string> api_key, std::shared_ptr<const CacheStore> store,
                       HttpSettings http, RetrySettings retry)
    : display_url_(redacted_url(url)),
      store_(store),
      rpc_(transport_stack(std::move(url), std::move(api_key), std::move(store), http, retry)) {}

std::string NodeClient::debug_text() const { return "NodeClient { url: " + core::debug_quoted(display_url_) + " }"; }

Result<SharedNodeClient, Error> node_client_from_endpoint(const EndpointDescriptor& endpoint) {
    std::string url = node_url(endpoint);
    auto parsed = parse_absolute_url(url);
    // A parse error's message is passed through the endpoint's scrubber before it is returned.
    if (!parsed) return err(Error(EndpointSecrets::of_url(url, endpoint.api_key).scrub(parsed.error().message())));
    // Each client gets its own transport cache store, taken from the environment.
    return std::make_shared<NodeClient>(std::move(url), endpoint.api_key, transport_cache_store_from_env());
}

Result<SharedNodeClient, Error> eth_rpc_config_from_env() {
    auto source = load_data_source_config();
    if (!source)
        return err(Error("DALVORIN_CONFIG environment variable not set or invalid: " + source.error().message()));
    auto endpoint = (*source)->eth_rpc_endpoint();
    if (!endpoint) return err(Error("eth RPC configuration missing: " + endpoint.error().message()));
    // The configured endpoint goes through the same URL check as a caller-supplied one.
    return node_client_from_endpoint(**endpoint);
}

}  // namespace ombrelix::data::node
