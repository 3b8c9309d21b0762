#pragma once
// What the exchange-rate rows become: the rate of one square-root price, the per-block rate series of the
// historical spot oracle, and the rate in force at given moments.
#include <cstdint>
#include <span>
#include <vector>

#include "ombrelix/data/rows/uniswap_v3_pool_exchange_rate_row_data.hpp"
#include "ombrelix/record/date_time.hpp"

namespace ombrelix::data {

// factor * (v / scale)^2 for the big-endian unsigned integer v of any length (none is 0), v taken as the
// nearest double (ties to even; beyond the largest double, infinity).
double sqrt_price_bytes_to_exchange_rate(std::span<const std::uint8_t> bytes, double scale, double factor);

struct ExchangeRatePoint {
    std::uint64_t block_number = 0;
    record::UtcDateTime timestamp;
    double exchange_rate = 0.0;

    friend bool operator==(const ExchangeRatePoint&, const ExchangeRatePoint&) = default;
};

// The rows by ascending block, the first row of each block in row order.
std::vector<ExchangeRatePoint> exchange_rate_points(std::vector<UniswapV3PoolExchangeRateRowData> rows);

// For each instant, in order: the rate of the last row at or before it in time order (rows of equal times in
// row order), the first row's before every row, NaN without rows.
std::vector<double> rates_at_instants(std::span<const UniswapV3PoolExchangeRateRowData> rows,
                                      std::span<const record::UtcDateTime> instants);

}  // namespace ombrelix::data
