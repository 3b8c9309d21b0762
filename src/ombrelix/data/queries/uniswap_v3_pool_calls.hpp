#pragma once
// A pool's recorded mint, burn, swap and collect calls over a range of block numbers (io/uniswap_v3_pool_calls.hpp
// for the fetch), each row dated with its block's time (io/block_times.hpp). The range is taken whole and by
// block numbers: a limit, an offset, a moment bound or no end are refused before anything is sent ("Limit
// must not be provided", "Offset must not be provided", "Begin block number must be provided", "End timestamp
// must be provided", "End block number must be provided"), after the "grpc" table is found.
#include <cstdint>
#include <optional>
#include <stop_token>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/core/block_number_or_timestamp.hpp"
#include "ombrelix/data/cache/cache_result_types.hpp"
#include "ombrelix/data/config/data_source.hpp"
#include "ombrelix/data/dalvorin_client.hpp"
#include "ombrelix/simulator/asset.hpp"

namespace ombrelix::data::queries {

Result<PoolCallsList, Error> uniswap_v3_pool_calls_uncached(const DataSource& source, const simulator::Asset& contract,
                                                            const core::BlockNumberOrTimestamp& begin,
                                                            const std::optional<core::BlockNumberOrTimestamp>& end,
                                                            std::optional<std::uint32_t> limit,
                                                            std::optional<std::uint32_t> offset,
                                                            std::stop_token stop = {});

// The call "uniswap_v3_pool_calls(contract = ..., begin = ..., end = ..., limit = ..., offset = ...)" through
// the call cache.
Result<PoolCallsList, Error> uniswap_v3_pool_calls(const DalvorinClient& client, const simulator::Asset& contract,
                                                   const core::BlockNumberOrTimestamp& begin,
                                                   const std::optional<core::BlockNumberOrTimestamp>& end,
                                                   std::optional<std::uint32_t> limit,
                                                   std::optional<std::uint32_t> offset, std::stop_token stop = {});

}  // namespace ombrelix::data::queries
