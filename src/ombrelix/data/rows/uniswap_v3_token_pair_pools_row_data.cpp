/*
 * Builds the thirteen-field description of the token-pair pools row once, with fields named as the
 * members and in member order. The three US-dollar amounts go through NullAsNaN, so they follow
 * that form's handling of null and non-finite values. Every other field, including the optional
 * symbols and both timestamps, is read and written by its type's default form.
 */
#include "ombrelix/data/rows/uniswap_v3_token_pair_pools_row_data.hpp"

#include "ombrelix/record/forms.hpp"

namespace ombrelix::data {

const record::RecordDesc& describe(record::Tag<UniswapV3TokenPairPoolsRowData>) {
    using R = UniswapV3TokenPairPoolsRowData;
    static const auto desc =
        record::RecordBuilder<R>("UniswapV3TokenPairPoolsRowData")
            .field("pool_address", &R::pool_address)
            .field("created_at", &R::created_at)
            .field("token0_address", &R::token0_address)
            .field("token0_symbol", &R::token0_symbol)
            .field("token0_decimals", &R::token0_decimals)
            .field("token1_address", &R::token1_address)
            .field("token1_symbol", &R::token1_symbol)
            .field("token1_decimals", &R::token1_decimals)
            .field("fee_tier", &R::fee_tier)
            .field("evaluated_at", &R::evaluated_at)
            .field("total_value_locked_usd", &R::total_value_locked_usd, record::with<record::NullAsNaN>)
            .field("volume_usd", &R::volume_usd, record::with<record::NullAsNaN>)
            .field("fees_usd", &R::fees_usd, record::with<record::NullAsNaN>)
            .full_sequence()
            .build();
    return desc;
}

}  // namespace ombrelix::data
