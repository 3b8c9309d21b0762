#pragma once
// The constants of one pool that its state transitions read.
#include <cstdint>

#include "ombrelix/uniswap_v3/math/constants.hpp"
#include "ombrelix/uniswap_v3/pool/ticks_map.hpp"

namespace ombrelix::uniswap_v3 {

struct PoolParameters {
    // Swap fee in pips (millionths), at most 1000000.
    std::uint32_t fee = 0;
    // Positive.
    std::int32_t tick_spacing = 1;
    U128 max_liquidity_per_tick;

    static PoolParameters make(std::uint32_t fee, std::int32_t tick_spacing) {
        return {fee, tick_spacing, uniswap_v3::max_liquidity_per_tick(tick_spacing)};
    }
};

}  // namespace ombrelix::uniswap_v3
