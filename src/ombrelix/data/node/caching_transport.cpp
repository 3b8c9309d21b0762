/*
 * Puts the transport cache in front of an inner transport: each single request goes to cached_call
 * with its method and parsed params, and cached_call holds the cache logic.
 */
#include "ombrelix/data/node/caching_transport.hpp"

#include "ombrelix/data/node/canonical_json.hpp"
#include "ombrelix/data/node/transport_cache_service.hpp"

namespace ombrelix::data::node {

CachingTransport::CachingTransport(std::shared_ptr<Transport> inner, std::shared_ptr<const CacheStore> store)
    : inner_(std::move(inner)), store_(std::move(store)) {}

Result<ResponsePacket, TransportError> CachingTransport::call(const RequestPacket& request, std::stop_token stop) {
    const auto* single = std::get_if<RpcRequest>(&request);
    // A batch is refused with Kind::Refused before any cache lookup or send.
    if (single == nullptr)
        return err(TransportError::make(TransportError::Kind::Refused, "Batch requests are not supported yet"));
    // Parameters that are missing or no JSON stand as null for the key and the log.
    record::Value params;
    if (single->params)
        if (auto parsed = parse_json(*single->params)) params = std::move(parsed).value();
    // The request is passed as it came, next to the parsed params, together with the inner
    // transport and the stop token.
    return cached_call(single->method, std::move(params), store_, request, *inner_, std::move(stop));
}

}  // namespace ombrelix::data::node
