#pragma once
// The block-service call the client wraps in an operation of its own.
#include <cstdint>

#include "ombrelix/base/result.hpp"
#include "ombrelix/data/errors/data_io_error.hpp"
#include "ombrelix/data/grpc/chain_v1.hpp"
#include "ombrelix/data/grpc/grpc_data_client.hpp"

namespace ombrelix::data {

// The service's last block at or before `timestamp` (Unix seconds), or a response without a block. Opens a
// block-service client of its own: a connection failure is the transport variant, a failed call the status
// variant.
Result<chain_v1::BlockInfoResponse, DataIoError> get_last_block_before_timestamp(const GrpcDataClient& client,
                                                                                 std::uint32_t timestamp);

}  // namespace ombrelix::data
