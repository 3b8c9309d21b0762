/*
 * Builds the static description of the liquidity-position row, with fields named as the members.
 * lp_amount, an unsigned __int128, is read and written through record::HexU128. The other members,
 * including the optional token_id and the two 32-bit ticks, use their type's default form.
 */
#include "ombrelix/data/rows/uniswap_v3_pool_liquidity_positions_row_data.hpp"

#include "ombrelix/record/forms.hpp"

namespace ombrelix::data {

const record::RecordDesc& describe(record::Tag<UniswapV3PoolLiquidityPositionsRowData>) {
    using R = UniswapV3PoolLiquidityPositionsRowData;
    static const auto desc = record::RecordBuilder<R>("UniswapV3PoolLiquidityPositionsRowData")
                                 .field("token_id", &R::token_id)
                                 .field("owner", &R::owner)
                                 .field("tick_lower", &R::tick_lower)
                                 .field("tick_upper", &R::tick_upper)
                                 .field("lp_amount", &R::lp_amount, record::with<record::HexU128>)
                                 .full_sequence()
                                 .build();
    return desc;
}

}  // namespace ombrelix::data
