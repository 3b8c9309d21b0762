#pragma once
// The recorded mint, burn, swap and collect calls of one pool between two block numbers, from the data
// service's traces, as rows.
#include <cstdint>
#include <optional>
#include <vector>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/core/block_number_or_timestamp.hpp"
#include "ombrelix/core/eth_addr.hpp"
#include "ombrelix/data/io/client_source.hpp"
#include "ombrelix/data/rows/uniswap_v3_pool_calls_row_data.hpp"

namespace ombrelix::data {

// The arguments are the public query's, but this fetch takes the range whole and by block numbers only:
// "Limit must not be provided", "Offset must not be provided", "Begin block number must be provided",
// "End block number must be provided" (checked in that order, after the pool interface is parsed), then
// "Invalid argument: block number N does not fit 32 bits" for a bound beyond the service's 32-bit field;
// nothing is sent when a check fails. One GetTraces call; failed calls (and traces at block 0) are dropped,
// every other trace is decoded into one row, in stream order. Other failures: the client source's own; the
// io error of the connection or of the call; the status a stream yields after its first message; a caller
// of more than 20 bytes; the decoder's error for call data it cannot read.
Result<std::vector<UniswapV3PoolCallsRowData>, Error> uniswap_v3_pool_calls(
    const ClientSource& source, const core::EthAddr& contract, const core::BlockNumberOrTimestamp& begin,
    const std::optional<core::BlockNumberOrTimestamp>& end, std::optional<std::uint32_t> limit,
    std::optional<std::uint32_t> offset);

}  // namespace ombrelix::data
