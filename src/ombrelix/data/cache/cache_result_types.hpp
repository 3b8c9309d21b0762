/*
 * Aliases for the results of the cached calls, plus two views of the same set of types: an X-macro
 * that expands a caller's macro once per type, and a concept that accepts exactly those types. The
 * macro and the concept list the nine aliases separately, so a new result type must be added to
 * both, or generated code and constrained templates stop agreeing.
 */
#pragma once
// The nine result types that pass through the call cache, by the calls that return them. Every cache
// operation (bodies, reader, writer, verification) exists for exactly these.
#include <concepts>
#include <optional>
#include <vector>

#include "ombrelix/data/rows/block_info.hpp"
#include "ombrelix/data/rows/token_info.hpp"
#include "ombrelix/data/rows/uniswap_v3_pool_calls_row_data.hpp"
#include "ombrelix/data/rows/uniswap_v3_pool_exchange_rate_row_data.hpp"
#include "ombrelix/data/rows/uniswap_v3_pool_info.hpp"
#include "ombrelix/data/rows/uniswap_v3_pool_liquidity_positions_row_data.hpp"
#include "ombrelix/data/rows/uniswap_v3_token_pair_pools_row_data.hpp"

namespace ombrelix::data {

using BlockInfoList = std::vector<BlockInfo>;                            // blocks_by_number, blocks_by_timestamp
using OptionalBlockInfo = std::optional<BlockInfo>;                      // block_before_timestamp
using OptionalTokenInfo = std::optional<TokenInfo>;                      // token_info
using TokenInfoList = std::vector<TokenInfo>;                            // all_token_info
using OptionalPoolInfo = std::optional<UniswapV3PoolInfo>;               // uniswap_v3_pool_info
using TokenPairPoolsList = std::vector<UniswapV3TokenPairPoolsRowData>;  // uniswap_v3_token_pair_pools
using OptionalExchangeRateList =
    std::optional<std::vector<UniswapV3PoolExchangeRateRowData>>;  // uniswap_v3_pool_exchange_rate
using LiquidityPositionsList =
    std::vector<UniswapV3PoolLiquidityPositionsRowData>;       // uniswap_v3_pool_liquidity_positions_by_*
using PoolCallsList = std::vector<UniswapV3PoolCallsRowData>;  // uniswap_v3_pool_calls

// Pass a macro taking one type name; it is expanded for each alias in this order, with nothing
// between the expansions, so X must supply its own separators or terminators.
#define OMBRELIX_FOR_EACH_CACHE_RESULT(X) \
    X(BlockInfoList)                      \
    X(OptionalBlockInfo)                  \
    X(OptionalTokenInfo)                  \
    X(TokenInfoList)                      \
    X(OptionalPoolInfo)                   \
    X(TokenPairPoolsList)                 \
    X(OptionalExchangeRateList)           \
    X(LiquidityPositionsList)             \
    X(PoolCallsList)

// Matching uses std::same_as on the exact type, so const-qualified or reference forms of these
// types do not satisfy it; callers must constrain on the decayed type.
template <class T>
concept CacheResult =
    std::same_as<T, BlockInfoList> || std::same_as<T, OptionalBlockInfo> || std::same_as<T, OptionalTokenInfo> ||
    std::same_as<T, TokenInfoList> || std::same_as<T, OptionalPoolInfo> || std::same_as<T, TokenPairPoolsList> ||
    std::same_as<T, OptionalExchangeRateList> || std::same_as<T, LiquidityPositionsList> ||
    std::same_as<T, PoolCallsList>;

}  // namespace ombrelix::data
