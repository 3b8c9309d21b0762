#include "ombrelix/data/columns/all_token_columns.hpp"

namespace ombrelix::data {

AllTokenColumns AllTokenColumns::from_rows(TokenInfoList rows) {
    AllTokenColumns c;
    c.address.reserve(rows.size());
    c.name.reserve(rows.size());
    c.symbol.reserve(rows.size());
    c.decimals.reserve(rows.size());
    c.verified.reserve(rows.size());
    for (auto& row : rows) {
        c.address.push_back(row.address.lower_hex());
        c.name.push_back(std::move(row.name).value_or(""));
        c.symbol.push_back(std::move(row.symbol).value_or(""));
        c.decimals.push_back(row.decimals);
        c.verified.push_back(row.verified);
    }
    return c;
}

}  // namespace ombrelix::data
