#pragma once
// The client of the Ethereum node named by the "eth-rpc" table of the data-source file: JSON-RPC over the
// stack transport cache -> rate-limit retries -> HTTP. Each build makes a new client and a new transport
// cache store from the environment; nothing is sent until the first request.
//
//     auto node = OMBRELIX_TRY(eth_rpc_config_from_env());
//     auto bytes = OMBRELIX_TRY(node->rpc().eth_call(encode_slot0_call({pool_address, {}}), block));
//     Slot0Return slot0 = OMBRELIX_TRY(decode_slot0_return(bytes));
#include <memory>
#include <optional>
#include <string>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/data/config/data_source.hpp"
#include "ombrelix/data/node/cache_store.hpp"
#include "ombrelix/data/node/http_transport.hpp"
#include "ombrelix/data/node/json_rpc_client.hpp"
#include "ombrelix/data/node/retry_transport.hpp"

namespace ombrelix::data::node {

class NodeClient {
public:
    // `url` holds the API key `api_key`; neither the key nor the URL's path, query and userinfo shows in any text
    // of this client.
    NodeClient(std::string url, std::optional<std::string> api_key, std::shared_ptr<const CacheStore> store,
               HttpSettings http = HttpSettings::from_env(), RetrySettings retry = {});

    JsonRpcClient& rpc() { return rpc_; }
    const std::shared_ptr<const CacheStore>& store() const { return store_; }
    // The node's URL as it may be shown (`redacted_url`): "https://host/<redacted>".
    const std::string& display_url() const { return display_url_; }
    std::string debug_text() const;

private:
    std::string display_url_;
    std::shared_ptr<const CacheStore> store_;
    JsonRpcClient rpc_;
};

using SharedNodeClient = std::shared_ptr<NodeClient>;

// A client of the process-wide data source's "eth-rpc" endpoint. Errors: "DALVORIN_CONFIG environment
// variable not set or invalid: <cause>", "eth RPC configuration missing: eth RPC configuration missing",
// or the URL's error.
Result<SharedNodeClient, Error> eth_rpc_config_from_env();
// A client of a given endpoint (for callers holding their own data source).
Result<SharedNodeClient, Error> node_client_from_endpoint(const EndpointDescriptor& endpoint);

}  // namespace ombrelix::data::node
