/*
 * Turns exchange-rate rows into three parallel columns.
 */
#include "ombrelix/data/columns/uniswap_v3_pool_exchange_rate_row_data_columns.hpp"

#include "ombrelix/data/columns/column_values.hpp"

namespace ombrelix::data {

// Takes the list inside OptionalExchangeRateList, so callers unwrap the optional first.
UniswapV3PoolExchangeRateRowDataColumns UniswapV3PoolExchangeRateRowDataColumns::from_rows(
    std::vector<UniswapV3PoolExchangeRateRowData> rows) {
    UniswapV3PoolExchangeRateRowDataColumns c;
    reserve_columns(rows.size(), c.timestamp, c.block_number, c.exchange_rate);
    // Each field is copied as it is, except the time, which drops to whole seconds.
    for (const auto& row : rows) {
        c.timestamp.push_back(unix_seconds(row.timestamp));
        c.block_number.push_back(row.block_number);
        c.exchange_rate.push_back(row.exchange_rate);
    }
    return c;
}

}  // namespace ombrelix::data
