/*
 * Builds the source's data client at most once under a lock. The flag is published only after the
 * client exists, so the lock-free path never sees it half-built.
 */
#include "ombrelix/data/io/client_source.hpp"

namespace ombrelix::data {

Result<const GrpcDataClient*, Error> ClientSource::shared_grpc_client() const {
    if (built_.load(std::memory_order_acquire)) return &*client_;
    std::lock_guard lock(build_);
    // Checked again under the lock: another thread may have finished the build while this one
    // waited.
    if (!client_) {
        auto client = GrpcDataClient::create(url_, api_key_, enable_compression_, limits_);
        // On failure nothing is stored, so the next call tries to build again.
        if (!client) return err(client.error().to_error());
        client_.emplace(std::move(*client));
        built_.store(true, std::memory_order_release);
    }
    return &*client_;
}

}  // namespace ombrelix::data
