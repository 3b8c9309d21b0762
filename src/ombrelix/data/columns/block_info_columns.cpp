/*
 * Turns block rows into number and time columns.
 */
#include "ombrelix/data/columns/block_info_columns.hpp"

#include "ombrelix/data/columns/column_values.hpp"

namespace ombrelix::data {

BlockInfoColumns BlockInfoColumns::from_rows(BlockInfoList rows) {
    BlockInfoColumns c;
    reserve_columns(rows.size(), c.number, c.timestamp);
    for (const auto& row : rows) {
        c.number.push_back(row.number);
        // Any fraction of a second is dropped; only whole Unix seconds are kept.
        c.timestamp.push_back(unix_seconds(row.timestamp));
    }
    return c;
}

}  // namespace ombrelix::data
