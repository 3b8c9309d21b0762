#pragma once
// The transport cache: for each single request to the node it decides, by the store's action, whether the
// answer comes from the request's cache file, from the node, or from both (Verify compares them):
//   action    no file              usable file          unusable file
//   Cache     node, record         cache                warn, node, record
//   Write     node, record         node, record         node, record
//   Read      fails (Missing ...)  cache                fails (Invalid ...)
//   TryRead   node                 cache                warn, node
//   Verify    fails (Missing ...)  node, compare        node, compare (fails when the header is missing)
// A difference found by Verify is kept in two files beside the cache file (…/<hash>.mismatch_<n>.ref.json
// and .call.json). Each request writes one line to the RPC log. The node's answer, or its transport
// error, is passed on unchanged; a request abandoned before the node answered writes and logs nothing.
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>

#include "ombrelix/data/node/cache_store.hpp"
#include "ombrelix/data/node/transport.hpp"

namespace ombrelix::data::node {

// "rpc/<method>/<SipHash-1-3 of the canonical parameters and 0xFF, lower-case hex>".
std::string cache_key(std::string_view method, const record::Value& params);

Result<ResponsePacket, TransportError> cached_call(std::string method, record::Value params,
                                                   std::shared_ptr<const CacheStore> store,
                                                   const RequestPacket& request, Transport& inner,
                                                   std::stop_token stop = {});

// The ref and call paths of a mismatch of the key's file.
std::pair<std::string, std::string> transport_mismatch_paths(const std::string& cache_dir, std::string_view key,
                                                             std::uint32_t number);

}  // namespace ombrelix::data::node
