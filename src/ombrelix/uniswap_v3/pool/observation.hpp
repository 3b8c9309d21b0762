#pragma once
// One oracle observation: running sums of the tick and of seconds per unit of liquidity at a block time.
#include <cstdint>
#include <string>

#include "ombrelix/uniswap_v3/math/constants.hpp"

namespace ombrelix::uniswap_v3 {

struct Observation {
    std::uint32_t block_timestamp = 0;
    num::I56 tick_cumulative;                    // wraps modulo 2^56
    U160 seconds_per_liquidity_cumulative_x128;  // wraps modulo 2^160
    bool initialized = false;

    // `last` carried forward to block_timestamp at a constant tick and liquidity:
    // tick_cumulative += tick * delta; seconds_per_liquidity += (delta << 128) / max(liquidity, 1).
    static Observation transform(const Observation& last, std::uint32_t block_timestamp, std::int32_t tick,
                                 const U128& liquidity);

    std::string debug_text() const;

    friend bool operator==(const Observation&, const Observation&) = default;
};

}  // namespace ombrelix::uniswap_v3
