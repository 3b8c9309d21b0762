#pragma once
// The bodies that the data provider's Python methods of a pool run on the data-provider runtime: its
// information and a pair's pools (failures "Error in uniswap_v3_pool_info: " and the query's message, "Error in
// uniswap_v3_token_pair_pools: " and the query's message with its causes), its positions and its slot0 ("Error
// in uniswap_v3_pool_liquidity_positions: " for both forms, "Error in uniswap_v3_pool_slot0_data: ", then the
// engine error's text; the engine error stays its source).
#include <cstdint>
#include <optional>
#include <stop_token>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/core/block_number_or_timestamp.hpp"
#include "ombrelix/data/cache/cache_result_types.hpp"
#include "ombrelix/data/dalvorin_client.hpp"
#include "ombrelix/data/rows/uniswap_v3_pool_slot0_data.hpp"
#include "ombrelix/data/token_descriptor.hpp"
#include "ombrelix/record/date_time.hpp"
#include "ombrelix/simulator/asset.hpp"

namespace ombrelix::data {

Result<OptionalPoolInfo, Error> py_query_uniswap_v3_pool_info(const DalvorinClient& client,
                                                              const simulator::Asset& contract,
                                                              std::stop_token stop = {});

Result<TokenPairPoolsList, Error> py_query_uniswap_v3_token_pair_pools(const DalvorinClient& client,
                                                                       const TokenDescriptor& token0,
                                                                       const std::optional<TokenDescriptor>& token1,
                                                                       std::stop_token stop = {});

Result<LiquidityPositionsList, Error> py_query_uniswap_v3_pool_liquidity_positions_by_number(
    const DalvorinClient& client, const simulator::Asset& contract, std::uint64_t block_number,
    std::stop_token stop = {});

Result<LiquidityPositionsList, Error> py_query_uniswap_v3_pool_liquidity_positions_by_timestamp(
    const DalvorinClient& client, const simulator::Asset& contract, const record::UtcDateTime& timestamp,
    std::stop_token stop = {});

Result<UniswapV3PoolSlot0Data, Error> py_query_uniswap_v3_pool_slot0_data(const DalvorinClient& client,
                                                                          const simulator::Asset& contract,
                                                                          const core::BlockNumberOrTimestamp& date,
                                                                          std::stop_token stop = {});

}  // namespace ombrelix::data
