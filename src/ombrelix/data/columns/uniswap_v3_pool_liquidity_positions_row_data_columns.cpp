/*
 * Turns liquidity-position rows into five parallel columns.
 */
#include "ombrelix/data/columns/uniswap_v3_pool_liquidity_positions_row_data_columns.hpp"

#include "ombrelix/data/columns/column_values.hpp"

namespace ombrelix::data {

UniswapV3PoolLiquidityPositionsRowDataColumns UniswapV3PoolLiquidityPositionsRowDataColumns::from_rows(
    LiquidityPositionsList rows) {
    UniswapV3PoolLiquidityPositionsRowDataColumns c;
    reserve_columns(rows.size(), c.token_id, c.owner, c.tick_lower, c.tick_upper, c.lp_amount);
    for (const auto& row : rows) {
        // token_id is copied as an optional, so a row without a token id keeps an empty entry.
        c.token_id.push_back(row.token_id);
        c.owner.push_back(row.owner);
        c.tick_lower.push_back(row.tick_lower);
        c.tick_upper.push_back(row.tick_upper);
        // The amount stays an exact unsigned 128-bit integer.
        c.lp_amount.push_back(row.lp_amount);
    }
    return c;
}

}  // namespace ombrelix::data
