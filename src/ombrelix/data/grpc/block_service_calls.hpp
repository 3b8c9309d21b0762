#pragma once
// The block-service calls the client wraps in operations of its own. Each opens a block-service client of
// its own: a connection failure is the transport variant, a failed call the status variant.
#include <cstdint>

#include "ombrelix/base/result.hpp"
#include "ombrelix/data/grpc/chain_v1.hpp"
#include "ombrelix/data/grpc/data_io_error.hpp"
#include "ombrelix/data/grpc/grpc_data_client.hpp"

namespace ombrelix::data {

// The service's blocks numbered `start` to `stop`, streamed. stop < start: the invalid-argument variant
// "end_block must be greater than or equal to start_block", before anything is sent.
Result<MessageStream<chain_v1::BlockInfo>, DataIoError> get_blocks_by_number(const GrpcDataClient& client,
                                                                             std::uint32_t start, std::uint32_t stop);

// The service's blocks stamped `start` to `stop` (Unix seconds), streamed. stop < start: the invalid-argument
// variant "end_timestamp must be greater than or equal to start_timestamp", before anything is sent.
Result<MessageStream<chain_v1::BlockInfo>, DataIoError> get_blocks_by_timestamp(const GrpcDataClient& client,
                                                                                std::uint32_t start,
                                                                                std::uint32_t stop);

// The service's last block at or before `timestamp` (Unix seconds), or a response without a block.
Result<chain_v1::BlockInfoResponse, DataIoError> get_last_block_before_timestamp(const GrpcDataClient& client,
                                                                                 std::uint32_t timestamp);

// The service's first block at or after `timestamp` (Unix seconds), or a response without a block.
Result<chain_v1::BlockInfoResponse, DataIoError> get_first_block_after_timestamp(const GrpcDataClient& client,
                                                                                 std::uint32_t timestamp);

}  // namespace ombrelix::data
