#pragma once
// The top of the node client's stack: every single request goes through the transport cache over the
// inner transport (the rate-limit layer over HTTP); a batch is refused ("Batch requests are not supported
// yet"). Copies share the store and the inner transport.
#include <memory>

#include "ombrelix/data/node/cache_store.hpp"
#include "ombrelix/data/node/transport.hpp"

namespace ombrelix::data::node {

class CachingTransport final : public Transport {
public:
    CachingTransport(std::shared_ptr<Transport> inner, std::shared_ptr<const CacheStore> store);

    Result<ResponsePacket, TransportError> call(const RequestPacket& request, std::stop_token stop = {}) override;

    const std::shared_ptr<const CacheStore>& store() const { return store_; }

private:
    std::shared_ptr<Transport> inner_;
    std::shared_ptr<const CacheStore> store_;
};

}  // namespace ombrelix::data::node
