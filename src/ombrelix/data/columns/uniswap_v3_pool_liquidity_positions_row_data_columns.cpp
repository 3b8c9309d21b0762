#include "ombrelix/data/columns/uniswap_v3_pool_liquidity_positions_row_data_columns.hpp"

namespace ombrelix::data {

UniswapV3PoolLiquidityPositionsRowDataColumns UniswapV3PoolLiquidityPositionsRowDataColumns::from_rows(
    LiquidityPositionsList rows) {
    UniswapV3PoolLiquidityPositionsRowDataColumns c;
    c.token_id.reserve(rows.size());
    c.owner.reserve(rows.size());
    c.tick_lower.reserve(rows.size());
    c.tick_upper.reserve(rows.size());
    c.lp_amount.reserve(rows.size());
    for (const auto& row : rows) {
        c.token_id.push_back(row.token_id);
        c.owner.push_back(row.owner);
        c.tick_lower.push_back(row.tick_lower);
        c.tick_upper.push_back(row.tick_upper);
        c.lp_amount.push_back(row.lp_amount);
    }
    return c;
}

}  // namespace ombrelix::data
