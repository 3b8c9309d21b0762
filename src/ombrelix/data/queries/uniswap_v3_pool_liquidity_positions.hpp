#pragma once
// The liquidity positions of one pool as they stood at a block, given by its number or by a moment (the
// last block before it), from the data service's GetPoolPositions. A block number or moment beyond the
// service's 32-bit fields is refused before anything is sent.
#include <cstdint>
#include <stop_token>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/data/cache/cache_result_types.hpp"
#include "ombrelix/data/config/data_source.hpp"
#include "ombrelix/data/dalvorin_client.hpp"
#include "ombrelix/record/date_time.hpp"
#include "ombrelix/simulator/asset.hpp"

namespace ombrelix::data::queries {

// `stop` ends the calls' waits (Ctrl-C of the caller).
Result<LiquidityPositionsList, Error> uniswap_v3_pool_liquidity_positions_by_number_uncached(
    const DataSource& source, const simulator::Asset& contract, std::uint64_t at, std::stop_token stop = {});

// One block lookup, then the positions at that block, both over one connection. No block before the moment:
// "No block found before timestamp 2020-01-01 00:00:00 UTC".
Result<LiquidityPositionsList, Error> uniswap_v3_pool_liquidity_positions_by_timestamp_uncached(
    const DataSource& source, const simulator::Asset& contract, const record::UtcDateTime& at,
    std::stop_token stop = {});

// The call "uniswap_v3_pool_liquidity_positions_by_number(contract = Asset { address: 0x... }, at = N)"
// through the call cache.
Result<LiquidityPositionsList, Error> uniswap_v3_pool_liquidity_positions_by_number(const DalvorinClient& client,
                                                                                    const simulator::Asset& contract,
                                                                                    std::uint64_t at,
                                                                                    std::stop_token stop = {});

// The call "uniswap_v3_pool_liquidity_positions_by_timestamp(contract = Asset { address: 0x... }, at =
// 2024-01-02 03:04:05.250 UTC)" through the call cache.
Result<LiquidityPositionsList, Error> uniswap_v3_pool_liquidity_positions_by_timestamp(const DalvorinClient& client,
                                                                                       const simulator::Asset& contract,
                                                                                       const record::UtcDateTime& at,
                                                                                       std::stop_token stop = {});

}  // namespace ombrelix::data::queries
