/*
 * Declares the block service's request and reply messages as plain structs with defaulted
 * equality. Each is described to the protobuf codec through a MessageDesc specialization that
 * pairs every member with its wire field number and name. Each field number has to match the
 * service's own message definition, because the wire carries numbers, not names.
 */
#pragma once
// The messages of the block service `chain.v1.BlockService`. `chain_v1::BlockInfo` is the service's block
// (32-bit number, 32-bit Unix seconds), not the data library's row of the same name.
#include <cstdint>
#include <optional>
#include <string_view>
#include <tuple>

#include "ombrelix/data/grpc/protobuf_codec.hpp"

namespace ombrelix::data::chain_v1 {

struct GetBlocksByNumberRequest {
    std::uint32_t start_block = 0;
    std::uint32_t end_block = 0;
    friend bool operator==(const GetBlocksByNumberRequest&, const GetBlocksByNumberRequest&) = default;
};

// Bounds in Unix seconds, using field numbers 1 and 2 like the block-number range.
struct GetBlocksByTimestampRequest {
    std::uint32_t start_timestamp = 0;
    std::uint32_t end_timestamp = 0;
    friend bool operator==(const GetBlocksByTimestampRequest&, const GetBlocksByTimestampRequest&) = default;
};

struct GetFirstBlockAfterTimestampRequest {
    std::uint32_t timestamp = 0;
    friend bool operator==(const GetFirstBlockAfterTimestampRequest&,
                           const GetFirstBlockAfterTimestampRequest&) = default;
};

struct GetLastBlockBeforeTimestampRequest {
    std::uint32_t timestamp = 0;
    friend bool operator==(const GetLastBlockBeforeTimestampRequest&,
                           const GetLastBlockBeforeTimestampRequest&) = default;
};

struct BlockInfo {
    std::uint32_t number = 0;
    std::uint32_t timestamp = 0;  // Unix seconds
    friend bool operator==(const BlockInfo&, const BlockInfo&) = default;
};

struct BlockInfoResponse {
    std::optional<BlockInfo> block;  // absent when the service has no block
    friend bool operator==(const BlockInfoResponse&, const BlockInfoResponse&) = default;
};

}  // namespace ombrelix::data::chain_v1

namespace ombrelix::data::proto {

// Renumbering or swapping these fields would change what the service reads without an error on
// either side, because two uint32 fields decode interchangeably.
template <>
struct MessageDesc<chain_v1::GetBlocksByNumberRequest> {
    using M = chain_v1::GetBlocksByNumberRequest;
    // The unqualified message name, without the chain.v1 package.
    static constexpr std::string_view name = "GetBlocksByNumberRequest";
    static constexpr auto fields =
        std::tuple{field(1, "start_block", &M::start_block), field(2, "end_block", &M::end_block)};
};

template <>
struct MessageDesc<chain_v1::GetBlocksByTimestampRequest> {
    using M = chain_v1::GetBlocksByTimestampRequest;
    static constexpr std::string_view name = "GetBlocksByTimestampRequest";
    static constexpr auto fields =
        std::tuple{field(1, "start_timestamp", &M::start_timestamp), field(2, "end_timestamp", &M::end_timestamp)};
};

template <>
struct MessageDesc<chain_v1::GetFirstBlockAfterTimestampRequest> {
    using M = chain_v1::GetFirstBlockAfterTimestampRequest;
    static constexpr std::string_view name = "GetFirstBlockAfterTimestampRequest";
    // This request and the next encode identically as a single field 1. Only the called method
    // tells the service which lookup is meant.
    static constexpr auto fields = std::tuple{field(1, "timestamp", &M::timestamp)};
};

template <>
struct MessageDesc<chain_v1::GetLastBlockBeforeTimestampRequest> {
    using M = chain_v1::GetLastBlockBeforeTimestampRequest;
    static constexpr std::string_view name = "GetLastBlockBeforeTimestampRequest";
    static constexpr auto fields = std::tuple{field(1, "timestamp", &M::timestamp)};
};

template <>
struct MessageDesc<chain_v1::BlockInfo> {
    using M = chain_v1::BlockInfo;
    static constexpr std::string_view name = "BlockInfo";
    // Field 1 is the block number and field 2 its Unix seconds, both 32-bit unsigned.
    static constexpr auto fields = std::tuple{field(1, "number", &M::number), field(2, "timestamp", &M::timestamp)};
};

template <>
struct MessageDesc<chain_v1::BlockInfoResponse> {
    using M = chain_v1::BlockInfoResponse;
    static constexpr std::string_view name = "BlockInfoResponse";
    // Field 1 is a nested BlockInfo. As an optional member, it keeps a missing block apart from
    // block 0 at second 0.
    static constexpr auto fields = std::tuple{field(1, "block", &M::block)};
};

}  // namespace ombrelix::data::proto
