/*
 * Turns rows of the embedded pools table into UniswapV3PoolInfo values and answers lookups by
 * exact pool address from the process-wide table.
 */
#include "ombrelix/data/tables/pool_info_lookup.hpp"

#include "ombrelix/data/tables/pools_table.hpp"

namespace ombrelix::data {

namespace {

// An absent symbol stays absent; a present one becomes an owned copy of the view.
std::optional<std::string> owned(const std::optional<std::string_view>& text) {
    if (!text) return std::nullopt;
    return std::string(*text);
}

}  // namespace

// The pool address and tvl_usd of the row are not carried into the result.
UniswapV3PoolInfo pool_info_of(const EmbeddedPoolRow& row) {
    UniswapV3PoolInfo info;
    info.token0 = row.token0;
    info.token1 = row.token1;
    info.token0_symbol = owned(row.token0_symbol);
    info.token1_symbol = owned(row.token1_symbol);
    info.token0_decimals = row.token0_decimals;
    info.token1_decimals = row.token1_decimals;
    info.created_at_timestamp = row.date;
    info.created_at_block = core::BlockNumber{row.block_number};
    info.fee_tier = row.fee;
    info.tick_spacing = row.tick_spacing;
    return info;
}

Result<std::optional<UniswapV3PoolInfo>, Error> uniswap_v3_pool_info(const core::EthAddr& pool) {
    const PoolTable* table = OMBRELIX_TRY(uniswap_v3_pool_table());
    // This is a hash lookup on the exact 20 address bytes.
    const auto it = table->find(pool);
    if (it == table->end()) return std::optional<UniswapV3PoolInfo>{};
    return std::optional<UniswapV3PoolInfo>{pool_info_of(it->second)};
}

}  // namespace ombrelix::data
