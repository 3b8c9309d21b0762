#include "ombrelix/data/grpc/grpc_data_client.hpp"

#include <grpcpp/grpcpp.h>
#include <grpcpp/resource_quota.h>

#include <algorithm>

#include "ombrelix/data/grpc/grpc_log.hpp"
#include "ombrelix/data/grpc/tls_roots.hpp"

namespace ombrelix::data {

namespace {

using Clock = std::chrono::system_clock;

// How long one wait for a change of the connection's state lasts before a stop request is looked at again.
constexpr auto kConnectSlice = std::chrono::milliseconds(50);
// What a connection may hold besides its messages: its buffers of frames and headers.
constexpr std::size_t kQuotaMargin = 4 * 1024 * 1024;

DataIoError transport_failure(std::string cause) {
    return DataIoError::Transport{TransportError::transport(std::move(cause))};
}

grpc::ChannelArguments channel_arguments(bool compression, std::size_t max_message) {
    grpc::ChannelArguments args;
    // One connection per channel: without a pool of its own, channels to one target share a connection.
    args.SetInt(GRPC_ARG_USE_LOCAL_SUBCHANNEL_POOL, 1);
    // The library refuses a longer message itself, but only once it holds it whole (a message's length may be
    // up to 4 GiB): the memory the connection may hold is bounded too, to room for two messages and a margin,
    // and a message beyond that is cut off as it arrives. Both refusals are told as the client's (`RawCall`).
    args.SetMaxReceiveMessageSize(static_cast<int>(max_message));
    grpc::ResourceQuota quota;
    quota.Resize(2 * max_message + kQuotaMargin);
    args.SetResourceQuota(quota);
    args.SetMaxSendMessageSize(-1);
    // Nothing is retried, and no proxy taken from the environment.
    args.SetInt(GRPC_ARG_ENABLE_RETRIES, 0);
    args.SetInt(GRPC_ARG_ENABLE_HTTP_PROXY, 0);
    // The encodings accepted in answers: identity, and gzip when compression is on.
    std::uint32_t accepted = 1u << GRPC_COMPRESS_NONE;
    if (compression) accepted |= 1u << GRPC_COMPRESS_GZIP;
    args.SetInt(GRPC_COMPRESSION_CHANNEL_ENABLED_ALGORITHMS_BITSET, static_cast<int>(accepted));
    return args;
}

std::string_view state_name(grpc_connectivity_state state) {
    switch (state) {
        case GRPC_CHANNEL_IDLE: return "IDLE";
        case GRPC_CHANNEL_CONNECTING: return "CONNECTING";
        case GRPC_CHANNEL_READY: return "READY";
        case GRPC_CHANNEL_TRANSIENT_FAILURE: return "TRANSIENT_FAILURE";
        case GRPC_CHANNEL_SHUTDOWN: return "SHUTDOWN";
    }
    return "";
}

// Waits until the channel is connected, in short slices so that a stop request is seen.
Result<void, DataIoError> wait_connected(grpc::Channel& channel, const Endpoint& endpoint, const CallLimits& limits) {
    grpc_connectivity_state state = channel.GetState(true);
    while (state != GRPC_CHANNEL_READY) {
        if (state == GRPC_CHANNEL_TRANSIENT_FAILURE || state == GRPC_CHANNEL_SHUTDOWN)
            return err(transport_failure("the connection to " + endpoint.host + ":" + std::to_string(endpoint.port) +
                                         " failed (" + std::string(state_name(state)) + ")"));
        if (limits.stop.stop_requested()) return err(DataIoError::Status{cancelled_status()});
        auto until = Clock::now() + kConnectSlice;
        if (limits.deadline) {
            if (Clock::now() >= *limits.deadline) return err(DataIoError::Status{deadline_status()});
            until = std::min(until, *limits.deadline);
        }
        channel.WaitForStateChange(state, until);
        state = channel.GetState(true);
    }
    return {};
}

}  // namespace

Result<GrpcDataClient, DataIoError> GrpcDataClient::create(std::string_view url, std::optional<std::string> api_key,
                                                           bool enable_compression, CallLimits limits) {
    route_grpc_logs();
    auto endpoint = parse_endpoint(url);
    if (!endpoint) return err(DataIoError::Transport{std::move(endpoint).error()});
    GrpcDataClient client;
    client.endpoint_ = std::move(*endpoint);
    if (client.endpoint_.tls) {
        auto roots = load_tls_roots();
        if (!roots) return err(DataIoError::Transport{std::move(roots).error()});
        client.tls_roots_ = std::make_shared<const std::string>(std::move(*roots));
    }
    client.api_key_ = std::move(api_key);
    client.enable_compression_ = enable_compression;
    client.limits_ = std::move(limits);
    return client;
}

Result<AuthenticatedChannel, DataIoError> GrpcDataClient::connect_channel() const {
    route_grpc_logs();
    std::shared_ptr<grpc::ChannelCredentials> credentials;
    if (tls_roots_) {
        grpc::SslCredentialsOptions options;
        options.pem_root_certs = *tls_roots_;
        credentials = grpc::SslCredentials(options);
    } else {
        credentials = grpc::InsecureChannelCredentials();
    }
    auto channel = grpc::CreateCustomChannel(
        endpoint_.target(), credentials,
        channel_arguments(enable_compression_, limits_.max_message.value_or(MessageLimit{}).bytes));
    if (!channel) return err(transport_failure("the channel to " + endpoint_.target() + " could not be made"));
    if (auto ready = wait_connected(*channel, endpoint_, limits_); !ready) return err(std::move(ready).error());
    return AuthenticatedChannel(std::move(channel), api_key_, enable_compression_, limits_);
}

Result<BlockServiceClient, DataIoError> GrpcDataClient::block_service_client() const {
    return BlockServiceClient(OMBRELIX_TRY(connect_channel()));
}

Result<UniswapV3ServiceClient, DataIoError> GrpcDataClient::uniswap_v3_service_client() const {
    return UniswapV3ServiceClient(OMBRELIX_TRY(connect_channel()));
}

Result<TraceServiceClient, DataIoError> GrpcDataClient::trace_service_client() const {
    return TraceServiceClient(OMBRELIX_TRY(connect_channel()));
}

}  // namespace ombrelix::data
