#include "ombrelix/data/columns/block_info_columns.hpp"

#include "ombrelix/data/columns/column_values.hpp"

namespace ombrelix::data {

BlockInfoColumns BlockInfoColumns::from_rows(BlockInfoList rows) {
    BlockInfoColumns c;
    c.number.reserve(rows.size());
    c.timestamp.reserve(rows.size());
    for (const auto& row : rows) {
        c.number.push_back(row.number);
        c.timestamp.push_back(unix_seconds(row.timestamp));
    }
    return c;
}

}  // namespace ombrelix::data
