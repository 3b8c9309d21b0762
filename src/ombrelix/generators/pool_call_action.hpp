#pragma once
// A recorded pool call (a pool-call row) as the raw pool action that replays it against a native pool.
//
// The row's `call_name` picks the call ("Mint" or "mint", "Burn" or "burn", "Swap" or "swap", "Collect" or
// "collect"); its `data` holds the call's arguments in the forms the pool-call decoder writes (other keys
// are passed over). The acting account is the one whose wallet the replayed call settles against:
//   mint, swap      the call's "recipient", or the row's `from` when it has none;
//   burn, collect   the row's `from`: on chain both act on msg.sender's position, whatever the recipient.
// Every action therefore has its `from`. A mint carries no `token_id`.
#include "ombrelix/base/result.hpp"
#include "ombrelix/data/rows/uniswap_v3_pool_calls_row_data.hpp"
#include "ombrelix/record/read_error.hpp"
#include "ombrelix/uniswap_v3/actions/raw_uniswap_v3_action.hpp"

namespace ombrelix::generators {

// Fails with the reading error of the call: "unknown variant `flash`, expected one of `Mint`, `mint`, ...",
// "missing field `amount0Requested`", "Invalid underflow value for I24", ...; a square-root price limit of
// 2^160 or more (which the pool could never have accepted) is refused, never truncated: "Pool call at block
// <B> (trace <T>): sqrtPriceLimitX96 <v> does not fit 160 bits".
Result<uniswap_v3::RawUniswapV3Action, record::ReadError> to_action(const data::UniswapV3PoolCallsRowData& row);

}  // namespace ombrelix::generators
