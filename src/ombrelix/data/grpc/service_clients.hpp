/*
 * Each class here owns one AuthenticatedChannel, moved in when it is constructed, and binds fixed
 * method paths to two helpers from generic_call. open_stream is used for methods that reply with
 * many messages, and unary_call for methods that reply once. Streaming methods return a
 * MessageStream that the caller reads message by message. Unary methods return the decoded reply.
 * Every method is const, keeps no state besides the channel, and reports a failed call as a
 * GrpcStatus.
 */
#pragma once
// The clients of the data service's three services, each over a connection of its own. Method paths are
// "/" + service + "/" + method; which methods stream is fixed by the service.
#include <string_view>

#include "ombrelix/base/result.hpp"
#include "ombrelix/data/grpc/authenticated_channel.hpp"
#include "ombrelix/data/grpc/chain_v1.hpp"
#include "ombrelix/data/grpc/generic_call.hpp"
#include "ombrelix/data/grpc/index_v1.hpp"
#include "ombrelix/data/grpc/protocols_v1.hpp"

namespace ombrelix::data {

// Block lookups: two streams of blocks (by number range and by timestamp range) and two
// single-block searches around a timestamp.
class BlockServiceClient {
public:
    static constexpr std::string_view kGetBlocksByNumber = "/chain.v1.BlockService/GetBlocksByNumber";
    static constexpr std::string_view kGetBlocksByTimestamp = "/chain.v1.BlockService/GetBlocksByTimestamp";
    static constexpr std::string_view kGetFirstBlockAfterTimestamp =
        "/chain.v1.BlockService/GetFirstBlockAfterTimestamp";
    static constexpr std::string_view kGetLastBlockBeforeTimestamp =
        "/chain.v1.BlockService/GetLastBlockBeforeTimestamp";

    // Takes the channel by value and moves it in, so the caller may pass a temporary or move its
    // own channel.
    explicit BlockServiceClient(AuthenticatedChannel channel) : channel_(std::move(channel)) {}

    // Success only means the stream was opened; errors met while reading blocks later come from
    // the MessageStream, not from this Result.
    Result<MessageStream<chain_v1::BlockInfo>, GrpcStatus> get_blocks_by_number(
        const chain_v1::GetBlocksByNumberRequest& request) const {
        return open_stream<chain_v1::BlockInfo>(channel_, kGetBlocksByNumber, request);
    }
    Result<MessageStream<chain_v1::BlockInfo>, GrpcStatus> get_blocks_by_timestamp(
        const chain_v1::GetBlocksByTimestampRequest& request) const {
        return open_stream<chain_v1::BlockInfo>(channel_, kGetBlocksByTimestamp, request);
    }
    // The response's block may be absent when no block matches; the caller checks for that.
    Result<chain_v1::BlockInfoResponse, GrpcStatus> get_first_block_after_timestamp(
        const chain_v1::GetFirstBlockAfterTimestampRequest& request) const {
        return unary_call<chain_v1::BlockInfoResponse>(channel_, kGetFirstBlockAfterTimestamp, request);
    }
    Result<chain_v1::BlockInfoResponse, GrpcStatus> get_last_block_before_timestamp(
        const chain_v1::GetLastBlockBeforeTimestampRequest& request) const {
        return unary_call<chain_v1::BlockInfoResponse>(channel_, kGetLastBlockBeforeTimestamp, request);
    }

private:
    AuthenticatedChannel channel_;
};

// The Uniswap V3 calls: a stream of exchange rates and one unary call returning all positions of a
// pool.
class UniswapV3ServiceClient {
public:
    static constexpr std::string_view kGetExchangeRates = "/protocols.v1.UniswapV3Service/GetExchangeRates";
    static constexpr std::string_view kGetPoolPositions = "/protocols.v1.UniswapV3Service/GetPoolPositions";

    explicit UniswapV3ServiceClient(AuthenticatedChannel channel) : channel_(std::move(channel)) {}

    // One ExchangeRate arrives per streamed message; the request's block bounds limit which blocks
    // are sent.
    Result<MessageStream<protocols_v1::ExchangeRate>, GrpcStatus> get_exchange_rates(
        const protocols_v1::GetExchangeRatesRequest& request) const {
        return open_stream<protocols_v1::ExchangeRate>(channel_, kGetExchangeRates, request);
    }
    // Unary: all positions come in one GetPoolPositionsResponse, so a large pool yields one large
    // message.
    Result<protocols_v1::GetPoolPositionsResponse, GrpcStatus> get_pool_positions(
        const protocols_v1::GetPoolPositionsRequest& request) const {
        return unary_call<protocols_v1::GetPoolPositionsResponse>(channel_, kGetPoolPositions, request);
    }

private:
    AuthenticatedChannel channel_;
};

// Client with a single streaming method that returns trace rows.
class TraceServiceClient {
public:
    static constexpr std::string_view kGetTraces = "/index.v1.TraceService/GetTraces";

    explicit TraceServiceClient(AuthenticatedChannel channel) : channel_(std::move(channel)) {}

    // Like the other streams, this returns once the call is open; row-level failures surface while
    // reading.
    Result<MessageStream<index_v1::TraceRow>, GrpcStatus> get_traces(const index_v1::GetTracesRequest& request) const {
        return open_stream<index_v1::TraceRow>(channel_, kGetTraces, request);
    }

private:
    AuthenticatedChannel channel_;
};

}  // namespace ombrelix::data
