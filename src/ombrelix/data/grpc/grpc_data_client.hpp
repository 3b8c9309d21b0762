#pragma once
// The client of the historical data service, built from the "grpc" endpoint of the data-source file. Building
// it parses the url and, for https, loads the trusted roots; it opens nothing. Every service client it makes
// opens a connection of its own, eagerly, and every call through it carries the API key and the
// compression setting.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ombrelix/base/result.hpp"
#include "ombrelix/data/grpc/authenticated_channel.hpp"
#include "ombrelix/data/grpc/data_io_error.hpp"
#include "ombrelix/data/grpc/endpoint.hpp"
#include "ombrelix/data/grpc/service_clients.hpp"

namespace ombrelix::data {

class GrpcDataClient {
public:
    // Fails with the transport variant ("transport error") for a url that is no endpoint, or an https url
    // without a usable trusted root.
    static Result<GrpcDataClient, DataIoError> create(std::string_view url, std::optional<std::string> api_key,
                                                      bool enable_compression, CallLimits limits = {});

    // Opens a new connection and waits until it is ready (no time limit but the caller's). A connection that
    // fails (name not found, refused, TLS or HTTP/2 refused) gives the transport variant; nothing is retried.
    Result<AuthenticatedChannel, DataIoError> connect_channel() const;

    Result<BlockServiceClient, DataIoError> block_service_client() const;
    Result<UniswapV3ServiceClient, DataIoError> uniswap_v3_service_client() const;
    Result<TraceServiceClient, DataIoError> trace_service_client() const;

    const Endpoint& endpoint() const { return endpoint_; }
    const std::optional<std::string>& api_key() const { return api_key_; }
    bool enable_compression() const { return enable_compression_; }

private:
    GrpcDataClient() = default;

    Endpoint endpoint_;
    std::shared_ptr<const std::string> tls_roots_;  // PEM, for an https endpoint
    std::optional<std::string> api_key_;
    bool enable_compression_ = false;
    CallLimits limits_;
};

}  // namespace ombrelix::data
