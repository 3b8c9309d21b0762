#pragma once
// The one pool of a token pair that a caller trades against: of the token-pair pools query's rows, the one
// with the most value locked in US dollars.
#include <optional>
#include <string_view>
#include <vector>

#include "ombrelix/data/rows/uniswap_v3_token_pair_pools_row_data.hpp"

namespace ombrelix::data {

// The last row, in list order, of those with the largest known `total_value_locked_usd` (NaN is unknown and
// never chosen while a known value exists; values compare in IEEE 754 total order, so +0.0 beats -0.0).
// When no row has a known value, the pool table ships none, so the choice falls back to the fee tier
// (500, 3000, 100, 10000, then any other), then the lower pool address, with a warning under the target
// "data::pool_choice" naming `pair` (the asked pair as the caller writes it, "WETH/USDC"). None only for no
// rows.
std::optional<UniswapV3TokenPairPoolsRowData> pool_with_most_value_locked(
    std::vector<UniswapV3TokenPairPoolsRowData> rows, std::string_view pair);

}  // namespace ombrelix::data
