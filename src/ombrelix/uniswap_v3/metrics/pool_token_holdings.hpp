#pragma once
// The amounts of token0 and token1, in whole tokens, that the pool's liquidity holds at its price, spread
// over the ticks as the collector records it (not the pool's token balances).
#include <cstdint>
#include <map>

#include "ombrelix/core/pair.hpp"
#include "ombrelix/uniswap_v3/math/constants.hpp"

namespace ombrelix::uniswap_v3 {

core::Pair<double> pool_token_holdings(const U160& sqrt_price_x96,
                                       const std::map<std::int32_t, I128>& ticks_liquidity_net,
                                       const core::Pair<std::uint8_t>& decimals);

}  // namespace ombrelix::uniswap_v3
