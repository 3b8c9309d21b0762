/*
 * Wraps the pool queries as data-provider bodies: pool info, a token pair's pools, liquidity
 * positions at a block number or a timestamp, and slot0 at a block or a time. Each body forwards
 * its arguments, moves the stop token into one query, and returns the answer unchanged or a
 * failure named after the query through as_provider_result. Only the token-pair body builds its
 * failure by hand, so that the query error's causes stay in the message.
 */
#include "ombrelix/data/py_query/pool_queries.hpp"

#include <utility>

#include "ombrelix/data/engine_queries/pool_queries.hpp"
#include "ombrelix/data/py_query/query_failure.hpp"
#include "ombrelix/data/queries/uniswap_v3_pool_info.hpp"
#include "ombrelix/data/queries/uniswap_v3_token_pair_pools.hpp"

namespace ombrelix::data {

Result<OptionalPoolInfo, Error> py_query_uniswap_v3_pool_info(const DalvorinClient& client,
                                                              const simulator::Asset& contract, std::stop_token stop) {
    return as_provider_result("uniswap_v3_pool_info", queries::uniswap_v3_pool_info(client, contract, std::move(stop)));
}

Result<TokenPairPoolsList, Error> py_query_uniswap_v3_token_pair_pools(const DalvorinClient& client,
                                                                       const TokenDescriptor& token0,
                                                                       const std::optional<TokenDescriptor>& token1,
                                                                       std::stop_token stop) {
    auto rows = queries::uniswap_v3_token_pair_pools(client, token0, token1, std::move(stop));
    // query_failure_with_causes keeps the error's message and its causes, where as_provider_result
    // would keep only the message.
    if (!rows) return err(query_failure_with_causes("uniswap_v3_token_pair_pools", rows.error()));
    // Moving the result out hands over the list without copying it.
    return std::move(rows).value();
}

Result<LiquidityPositionsList, Error> py_query_uniswap_v3_pool_liquidity_positions_by_number(
    const DalvorinClient& client, const simulator::Asset& contract, std::uint64_t block_number, std::stop_token stop) {
    // Both position forms report as "uniswap_v3_pool_liquidity_positions", so a failure's text
    // does not show whether a block number or a timestamp was asked for.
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
    // date may hold a block number or a timestamp; the engine query decides how each is resolved.
    return as_provider_result("uniswap_v3_pool_slot0_data",
                              engine_queries::uniswap_v3_pool_slot0_data(client, contract, date, std::move(stop)));
}

}  // namespace ombrelix::data
