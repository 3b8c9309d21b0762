#pragma once
// What the pool keeps per tick that bounds some position: the liquidity that starts or ends there and
// the accumulators measured on the side of the tick away from the current price ("outside").
#include <cstdint>
#include <string>

#include "ombrelix/core/pair.hpp"
#include "ombrelix/uniswap_v3/math/constants.hpp"

namespace ombrelix::uniswap_v3 {

struct Tick {
    U128 liquidity_gross;
    // Added to the in-range liquidity when the price crosses the tick upwards, removed downwards.
    I128 liquidity_net;
    core::Pair<U256> fee_growth_outside_x128;
    num::I56 tick_cumulative_outside;
    U160 seconds_per_liquidity_outside_x128;
    std::uint32_t seconds_outside = 0;
    bool initialized = false;

    // The diagnostic form: the record's name and its fields in declaration order.
    std::string debug_text() const;

    friend bool operator==(const Tick&, const Tick&) = default;
};

}  // namespace ombrelix::uniswap_v3
