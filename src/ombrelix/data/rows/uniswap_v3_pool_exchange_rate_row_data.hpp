#pragma once
// One row of the exchange-rate query: a pool's price (token 1 per token 0, in whole units) at a block.
#include <cstdint>

#include "ombrelix/record/date_time.hpp"
#include "ombrelix/record/record_desc.hpp"

namespace ombrelix::data {

struct UniswapV3PoolExchangeRateRowData {
    record::UtcDateTime timestamp;
    std::uint64_t block_number = 0;
    double exchange_rate = 0.0;  // non-finite rates are written to JSON as null and read back as NaN

    friend bool operator==(const UniswapV3PoolExchangeRateRowData&, const UniswapV3PoolExchangeRateRowData&) = default;
};
const record::RecordDesc& describe(record::Tag<UniswapV3PoolExchangeRateRowData>);

}  // namespace ombrelix::data
