#pragma once
// The fixed failure texts that the data queries build.
#include "ombrelix/base/error.hpp"
#include "ombrelix/core/eth_addr.hpp"
#include "ombrelix/data/grpc/data_io_error.hpp"
#include "ombrelix/record/date_time.hpp"

namespace ombrelix::data {

// "gRPC error: " followed by the io error's text.
Error grpc_status_error(const DataIoError& error);

// "stream error: " followed by the status's text: a status within a response stream.
Error stream_error(const GrpcStatus& status);

// "No block found for timestamp " and the instant's whole Unix seconds (rounded towards the past).
Error no_block_for_timestamp_error(const record::UtcDateTime& instant);

// "No block found before timestamp " and the instant as "2023-04-01 12:00:00.500 UTC" (a fraction of 3, 6
// or 9 digits only when there is one).
Error no_block_before_timestamp_error(const record::UtcDateTime& instant);

// "no pool for Asset { address: 0x... }": no pool prices the asset (the token at `asset_address`).
Error no_pool_error(const core::EthAddr& asset_address);

}  // namespace ombrelix::data
