/*
 * Three vectors of equal length, where index i holds row i's time, block number and rate.
 */
#pragma once
// The answer of uniswap_v3_pool_exchange_rate as columns.
#include <cstdint>
#include <vector>

#include "ombrelix/data/rows/uniswap_v3_pool_exchange_rate_row_data.hpp"

namespace ombrelix::data {

struct UniswapV3PoolExchangeRateRowDataColumns {
    std::vector<std::int64_t> timestamp;
    std::vector<std::uint64_t> block_number;
    std::vector<double> exchange_rate;

    // Accepts the inner vector, not the optional, so handling an absent answer is left to the
    // caller.
    static UniswapV3PoolExchangeRateRowDataColumns from_rows(std::vector<UniswapV3PoolExchangeRateRowData> rows);
};

}  // namespace ombrelix::data
