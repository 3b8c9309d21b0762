/*
 * Turns uniswap_v3_pool_calls rows into six parallel columns.
 */
#include "ombrelix/data/columns/uniswap_v3_pool_calls_row_data_columns.hpp"

#include "ombrelix/data/columns/column_values.hpp"

namespace ombrelix::data {

// Taking the rows by value lets the call names and the decoded JSON data be moved into the
// columns, not copied.
UniswapV3PoolCallsRowDataColumns UniswapV3PoolCallsRowDataColumns::from_rows(PoolCallsList rows) {
    UniswapV3PoolCallsRowDataColumns c;
    reserve_columns(rows.size(), c.timestamp, c.block_number, c.trace_index, c.call_name, c.from, c.data);
    for (auto& row : rows) {
        c.timestamp.push_back(unix_seconds(row.timestamp));
        c.block_number.push_back(row.block_number);
        c.trace_index.push_back(row.trace_index);
        c.call_name.push_back(std::move(row.call_name));
        // The sender stays a 20-byte address here; it is not turned into text yet.
        c.from.push_back(row.from);
        c.data.push_back(std::move(row.data));
    }
    return c;
}

}  // namespace ombrelix::data
