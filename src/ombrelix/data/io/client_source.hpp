#pragma once
// What every uncached query that reaches the data service starts from: the "grpc" endpoint's settings, and
// the data client built from them on the first request of the query call, reused by its later requests.
// A failed build is not kept: the next request builds again.
#include <atomic>
#include <mutex>
#include <optional>
#include <string>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/data/config/data_source.hpp"
#include "ombrelix/data/grpc/grpc_data_client.hpp"

namespace ombrelix::data {

class ClientSource {
public:
    // `limits` reach every wait of the calls made through this source (cancel token, deadline).
    explicit ClientSource(const EndpointDescriptor& endpoint, CallLimits limits = {})
        : url_(endpoint.url),
          api_key_(endpoint.api_key),
          enable_compression_(endpoint.enable_compression),
          limits_(std::move(limits)) {}
    ClientSource(const ClientSource&) = delete;
    ClientSource& operator=(const ClientSource&) = delete;

    // The data client, built once; thread-safe. A url that is no endpoint fails with the transport variant
    // of DataIoError ("gRPC transport error: transport error") as the general error.
    Result<const GrpcDataClient*, Error> shared_grpc_client() const;

    const CallLimits& limits() const { return limits_; }

private:
    std::string url_;
    std::optional<std::string> api_key_;
    bool enable_compression_ = false;
    CallLimits limits_;
    mutable std::mutex build_;
    mutable std::optional<GrpcDataClient> client_;
    mutable std::atomic<bool> built_{false};
};

// A new client source for one query call; opens nothing and never fails. Its calls get the idle limit and
// the message limit of the settings (`idle_limit_setting`, `max_message_setting`) unless `limits` has them: a
// service that stalls never holds a query for ever, and one that sends too much is refused before it fills the
// memory.
inline ClientSource connect(const EndpointDescriptor& endpoint, CallLimits limits = {}) {
    if (!limits.idle) limits.idle = idle_limit_setting();
    if (!limits.max_message) limits.max_message = max_message_setting();
    return ClientSource(endpoint, std::move(limits));
}

}  // namespace ombrelix::data
