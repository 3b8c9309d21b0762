/*
 * Turns all_token_info rows into columns.
 */
#include "ombrelix/data/columns/all_token_columns.hpp"

#include "ombrelix/data/columns/column_values.hpp"

namespace ombrelix::data {

// Rows are taken by value so their name and symbol strings can be moved into the columns instead
// of copied.
AllTokenColumns AllTokenColumns::from_rows(TokenInfoList rows) {
    AllTokenColumns c;
    reserve_columns(rows.size(), c.address, c.name, c.symbol, c.decimals, c.verified);
    for (auto& row : rows) {
        c.address.push_back(row.address.lower_hex());
        // A missing name becomes "", so an absent name and an empty name look the same in the
        // columns.
        c.name.push_back(std::move(row.name).value_or(""));
        c.symbol.push_back(std::move(row.symbol).value_or(""));
        c.decimals.push_back(row.decimals);
        c.verified.push_back(row.verified);
    }
    return c;
}

}  // namespace ombrelix::data
