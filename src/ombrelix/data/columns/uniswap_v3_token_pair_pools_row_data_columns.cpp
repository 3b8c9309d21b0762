/*
 * Turns token-pair pool rows into thirteen parallel columns. Addresses become lower-case hex text,
 * times become text through record::format_utc_text, a missing symbol becomes "", and the fee
 * becomes an exact decimal. Every other field is copied as it is.
 */
#include "ombrelix/data/columns/uniswap_v3_token_pair_pools_row_data_columns.hpp"

#include "ombrelix/data/columns/column_values.hpp"

namespace ombrelix::data {

// Rows are taken by value so that the symbols can be moved out of them.
UniswapV3TokenPairPoolsRowDataColumns UniswapV3TokenPairPoolsRowDataColumns::from_rows(TokenPairPoolsList rows) {
    UniswapV3TokenPairPoolsRowDataColumns c;
    reserve_columns(rows.size(), c.pool_address, c.created_at, c.token0_address, c.token0_symbol, c.token0_decimals,
                    c.token1_address, c.token1_symbol, c.token1_decimals, c.fee_tier, c.evaluated_at,
                    c.total_value_locked_usd, c.volume_usd, c.fees_usd);
    for (auto& row : rows) {
        c.pool_address.push_back(row.pool_address.lower_hex());
        c.created_at.push_back(record::format_utc_text(row.created_at));
        c.token0_address.push_back(row.token0_address.lower_hex());
        // A missing symbol becomes "", so an absent symbol and an empty one look the same in the
        // columns.
        c.token0_symbol.push_back(std::move(row.token0_symbol).value_or(""));
        c.token0_decimals.push_back(row.token0_decimals);
        c.token1_address.push_back(row.token1_address.lower_hex());
        c.token1_symbol.push_back(std::move(row.token1_symbol).value_or(""));
        c.token1_decimals.push_back(row.token1_decimals);
        // The fee is given in millionths: 3000 becomes 0.003, and 10000 becomes 0.01.
        c.fee_tier.push_back(fee_tier_decimal(row.fee_tier));
        c.evaluated_at.push_back(record::format_utc_text(row.evaluated_at));
        // The USD amounts are copied without any conversion.
        c.total_value_locked_usd.push_back(row.total_value_locked_usd);
        c.volume_usd.push_back(row.volume_usd);
        c.fees_usd.push_back(row.fees_usd);
    }
    return c;
}

}  // namespace ombrelix::data
