#pragma once
// The fixed failure texts that the data queries build.
#include "ombrelix/core/error.hpp"
#include "ombrelix/core/eth_addr.hpp"
#include "ombrelix/data/errors/data_io_error.hpp"

namespace ombrelix::data {

// "gRPC error: " followed by the io error's text.
Error grpc_status_error(const DataIoError& error);

// "no pool for Asset { address: 0x... }": no pool prices the asset (the token at `asset_address`).
Error no_pool_error(const core::EthAddr& asset_address);

}  // namespace ombrelix::data
