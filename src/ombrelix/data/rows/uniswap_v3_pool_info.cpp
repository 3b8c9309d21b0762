/*
 * Builds the description of UniswapV3PoolInfo once, with one field per member, named as the member
 * and in member order. No field names a with<> form, so each member, including created_at_block of
 * type core::BlockNumber, is read and written by its type's default form.
 */
#include "ombrelix/data/rows/uniswap_v3_pool_info.hpp"

#include "ombrelix/core/block_number.hpp"

namespace ombrelix::data {

const record::RecordDesc& describe(record::Tag<UniswapV3PoolInfo>) {
    using P = UniswapV3PoolInfo;
    static const auto desc = record::RecordBuilder<P>("UniswapV3PoolInfo")
                                 .field("token0", &P::token0)
                                 .field("token1", &P::token1)
                                 .field("token0_symbol", &P::token0_symbol)
                                 .field("token1_symbol", &P::token1_symbol)
                                 .field("token0_decimals", &P::token0_decimals)
                                 .field("token1_decimals", &P::token1_decimals)
                                 .field("created_at_timestamp", &P::created_at_timestamp)
                                 .field("created_at_block", &P::created_at_block)
                                 .field("fee_tier", &P::fee_tier)
                                 .field("tick_spacing", &P::tick_spacing)
                                 .full_sequence()
                                 .build();
    return desc;
}

}  // namespace ombrelix::data
