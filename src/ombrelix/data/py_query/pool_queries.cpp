#include "ombrelix/data/py_query/pool_queries.hpp"

#include <utility>

#include "ombrelix/data/engine_queries/pool_queries.hpp"
#include "ombrelix/data/py_query/provider_result.hpp"

namespace ombrelix::data {

Result<LiquidityPositionsList, Error> py_query_uniswap_v3_pool_liquidity_positions_by_number(
    const DalvorinClient& client, const simulator::Asset& contract, std::uint64_t block_number, std::stop_token stop) {
    return as_provider_result(
        "uniswap_v3_pool_liquidity_positions",
        engine_queries::uniswap_v3_pool_liquidity_positions_by_number(client, contract, block_number, std::move(stop)));
}

Result<LiquidityPositionsList, Error> py_query_uniswap_v3_pool_liquidity_positions_by_timestamp(
    const DalvorinClient& client, const simulator::Asset& contract, const record::UtcDateTime& timestamp,
    std::stop_token stop) {
    return as_provider_result(
        "uniswap_v3_pool_liquidity_positions",
        engine_queries::uniswap_v3_pool_liquidity_positions_by_timestamp(client, contract, timestamp, std::move(stop)));
}

Result<UniswapV3PoolSlot0Data, Error> py_query_uniswap_v3_pool_slot0_data(const DalvorinClient& client,
                                                                          const simulator::Asset& contract,
                                                                          const core::BlockNumberOrTimestamp& date,
                                                                          std::stop_token stop) {
    return as_provider_result("uniswap_v3_pool_slot0_data",
                              engine_queries::uniswap_v3_pool_slot0_data(client, contract, date, std::move(stop)));
}

}  // namespace ombrelix::data
