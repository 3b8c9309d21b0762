/*
 * Plain structs for the exchange-rate and pool-position requests and replies of one service, each
 * with member-wise equality. For each struct there is also a MessageDesc specialization. It pairs
 * every member with a protobuf field number and name through `field`, which the proto codec reads
 * to encode and decode that struct. Nested and repeated messages, such as the list of positions,
 * refer to other structs that have their own descriptors.
 */
#pragma once
// The messages of the Uniswap V3 service `protocols.v1.UniswapV3Service`.
#include <cstdint>
#include <optional>
#include <string_view>
#include <tuple>
#include <vector>

#include "ombrelix/data/grpc/protobuf_codec.hpp"

namespace ombrelix::data::protocols_v1 {

// Request that UniswapV3ServiceClient sends to open a stream of ExchangeRate messages; with
// start_block unset no lower bound is sent.
struct GetExchangeRatesRequest {
    proto::Bytes pool_address;
    std::optional<std::uint32_t> start_block;
    std::optional<std::uint32_t> end_block;  // absent: no end
    friend bool operator==(const GetExchangeRatesRequest&, const GetExchangeRatesRequest&) = default;
};

// One streamed rate: the block it belongs to, the pool price as raw bytes and the tick at that
// block.
struct ExchangeRate {
    std::uint32_t block_number = 0;
    proto::Bytes sqrt_price_x96;  // big-endian unsigned, any length
    std::int32_t tick = 0;
    friend bool operator==(const ExchangeRate&, const ExchangeRate&) = default;
};

// Request of the unary GetPoolPositions call; an unset block_number sends no block at all.
struct GetPoolPositionsRequest {
    proto::Bytes pool_address;
    std::optional<std::uint32_t> block_number;
    friend bool operator==(const GetPoolPositionsRequest&, const GetPoolPositionsRequest&) = default;
};

// One position row of the pool: a tick range, raw-byte liquidity and owner, the block span and
// count of its events, and an optional token id.
struct SelectedPoolPosition {
    std::int32_t tick_lower = 0;
    std::int32_t tick_upper = 0;
    proto::Bytes liquidity;  // big-endian unsigned, at most 16 bytes for a row
    proto::Bytes owner;      // big-endian, at most 20 bytes for a row
    std::uint32_t initial_block_number = 0;
    std::uint32_t latest_block_number = 0;
    std::uint32_t num_events = 0;
    std::optional<std::uint64_t> token_id;
    friend bool operator==(const SelectedPoolPosition&, const SelectedPoolPosition&) = default;
};

// The whole answer of GetPoolPositions: all rows arrive in this one message rather than as a
// stream.
struct GetPoolPositionsResponse {
    std::vector<SelectedPoolPosition> positions;
    friend bool operator==(const GetPoolPositionsResponse&, const GetPoolPositionsResponse&) = default;
};

}  // namespace ombrelix::data::protocols_v1

namespace ombrelix::data::proto {

// The numbers 1 to 3 are the wire tags and must match the service's schema; renumbering a member
// changes how it is encoded.
template <>
struct MessageDesc<protocols_v1::GetExchangeRatesRequest> {
    using M = protocols_v1::GetExchangeRatesRequest;
    static constexpr std::string_view name = "GetExchangeRatesRequest";
    static constexpr auto fields =
        std::tuple{field(1, "pool_address", &M::pool_address), field(2, "start_block", &M::start_block),
                   field(3, "end_block", &M::end_block)};
};

template <>
struct MessageDesc<protocols_v1::ExchangeRate> {
    using M = protocols_v1::ExchangeRate;
    static constexpr std::string_view name = "ExchangeRate";
    static constexpr auto fields =
        std::tuple{field(1, "block_number", &M::block_number), field(2, "sqrt_price_x96", &M::sqrt_price_x96),
                   field(3, "tick", &M::tick)};
};

template <>
struct MessageDesc<protocols_v1::GetPoolPositionsRequest> {
    using M = protocols_v1::GetPoolPositionsRequest;
    static constexpr std::string_view name = "GetPoolPositionsRequest";
    static constexpr auto fields =
        std::tuple{field(1, "pool_address", &M::pool_address), field(2, "block_number", &M::block_number)};
};

template <>
struct MessageDesc<protocols_v1::SelectedPoolPosition> {
    using M = protocols_v1::SelectedPoolPosition;
    static constexpr std::string_view name = "SelectedPoolPosition";
    // Tags follow the schema, not member order: token_id is tag 10, and no member here has tag 8
    // or 9.
    static constexpr auto fields = std::tuple{field(1, "tick_lower", &M::tick_lower),
                                              field(2, "tick_upper", &M::tick_upper),
                                              field(3, "liquidity", &M::liquidity),
                                              field(4, "owner", &M::owner),
                                              field(5, "initial_block_number", &M::initial_block_number),
                                              field(6, "latest_block_number", &M::latest_block_number),
                                              field(7, "num_events", &M::num_events),
                                              field(10, "token_id", &M::token_id)};
};

template <>
struct MessageDesc<protocols_v1::GetPoolPositionsResponse> {
    using M = protocols_v1::GetPoolPositionsResponse;
    static constexpr std::string_view name = "GetPoolPositionsResponse";
    // A repeated nested field: each element is encoded with SelectedPoolPosition's own descriptor.
    static constexpr auto fields = std::tuple{field(1, "positions", &M::positions)};
};

}  // namespace ombrelix::data::proto
