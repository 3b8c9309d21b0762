/*
 * Filters the embedded pool table by token without using the client source, copying each matching
 * pool into a row.
 */
#include "ombrelix/data/io/uniswap_v3_token_pair_pools.hpp"

#include <string>

#include "ombrelix/data/tables/known_tokens_table.hpp"
#include "ombrelix/data/tables/pools_table.hpp"

namespace ombrelix::data {
namespace {

// Copies a symbol view into an owned string; a missing symbol stays missing.
std::optional<std::string> owned(const std::optional<std::string_view>& symbol) {
    if (!symbol) return std::nullopt;
    return std::string(*symbol);
}

UniswapV3TokenPairPoolsRowData pair_pool_row(const EmbeddedPoolRow& pool, const record::UtcDateTime& evaluated_at) {
    // The last two fields are set to 0.0, while TVL is taken from the table row.
    return {pool.pool,
            pool.date,
            pool.token0,
            owned(pool.token0_symbol),
            pool.token0_decimals,
            pool.token1,
            owned(pool.token1_symbol),
            pool.token1_decimals,
            pool.fee,
            evaluated_at,
            pool.tvl_usd,
            0.0,
            0.0};
}

}  // namespace

Result<std::vector<UniswapV3TokenPairPoolsRowData>, Error> uniswap_v3_token_pair_pools(
    const ClientSource&, const TokenDescriptor& token0, const std::optional<TokenDescriptor>& token1) {
    const PoolTable* table = OMBRELIX_TRY(uniswap_v3_pool_table());
    // The clock is read once before the scan, so every row carries the same instant.
    const record::UtcDateTime evaluated_at = record::utc_now();
    std::vector<UniswapV3TokenPairPoolsRowData> rows;
    for (const auto& [address, pool] : *table)
        if (OMBRELIX_TRY(pool_matches_tokens(pool, token0, token1))) rows.push_back(pair_pool_row(pool, evaluated_at));
    return rows;
}

}  // namespace ombrelix::data
