#pragma once
// The pool queries as the simulator calls them. The position queries fail with the engine's Generic error
// holding the data library's ("Generic error: gRPC configuration missing"). The slot0 read classifies its
// node's failures:
//
//   the eth_call's text holds "block not found" or "-32001"          BlockNotFound       "Block not found: N"
//   an answer shorter than the tuple (no code at the address), or
//   "execution reverted"                                             ContractNotFoundAtBlock
//                                                     "Contract Asset { address: 0x... } not found at block N"
//   anything else, the header read's failures, no "eth-rpc" table   Generic
#include <cstdint>
#include <stop_token>

#include "ombrelix/base/result.hpp"
#include "ombrelix/core/block_number_or_timestamp.hpp"
#include "ombrelix/data/cache/cache_result_types.hpp"
#include "ombrelix/data/dalvorin_client.hpp"
#include "ombrelix/data/rows/uniswap_v3_pool_slot0_data.hpp"
#include "ombrelix/record/date_time.hpp"
#include "ombrelix/simulator/asset.hpp"
#include "ombrelix/simulator/simulator_error.hpp"

namespace ombrelix::data::engine_queries {

Result<LiquidityPositionsList, simulator::SimulatorError> uniswap_v3_pool_liquidity_positions_by_number(
    const DalvorinClient& client, const simulator::Asset& contract, std::uint64_t at, std::stop_token stop = {});

Result<LiquidityPositionsList, simulator::SimulatorError> uniswap_v3_pool_liquidity_positions_by_timestamp(
    const DalvorinClient& client, const simulator::Asset& contract, const record::UtcDateTime& at,
    std::stop_token stop = {});

// slot0 of `contract` at the end of a block: the given one, or the last before a moment (the cached block
// lookup). The node is the "eth-rpc" endpoint of the client's data source, a new client for each call; two
// requests, slot0 then the block header, whose time is the row's.
Result<UniswapV3PoolSlot0Data, simulator::SimulatorError> uniswap_v3_pool_slot0_data(
    const DalvorinClient& client, const simulator::Asset& contract, const core::BlockNumberOrTimestamp& date,
    std::stop_token stop = {});

}  // namespace ombrelix::data::engine_queries
