/*
 * Builds the static three-field description of the exchange-rate row. The rate goes through
 * NullAsNaN, while the timestamp and block number use their type's default form.
 */
#include "ombrelix/data/rows/uniswap_v3_pool_exchange_rate_row_data.hpp"

#include "ombrelix/record/forms.hpp"

namespace ombrelix::data {

const record::RecordDesc& describe(record::Tag<UniswapV3PoolExchangeRateRowData>) {
    using R = UniswapV3PoolExchangeRateRowData;
    static const auto desc = record::RecordBuilder<R>("UniswapV3PoolExchangeRateRowData")
                                 .field("timestamp", &R::timestamp)
                                 .field("block_number", &R::block_number)
                                 .field("exchange_rate", &R::exchange_rate, record::with<record::NullAsNaN>)
                                 .build();
    return desc;
}

}  // namespace ombrelix::data
