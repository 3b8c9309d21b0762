#pragma once
// The constants of one pool that its state transitions read.
#include <cstdint>

#include "ombrelix/base/result.hpp"
#include "ombrelix/uniswap_v3/math/constants.hpp"
#include "ombrelix/uniswap_v3/pool_error.hpp"

namespace ombrelix::uniswap_v3 {

struct PoolParameters {
    // A fee of a whole swap amount or more leaves nothing to swap (the swap step divides by what remains);
    // spacings beyond 16383 overflow the tick bitmap's 32-bit word positions, and 0 divides by zero.
    static constexpr std::uint32_t kFeeLimit = 1'000'000;  // exclusive
    static constexpr std::int32_t kMinTickSpacing = 1;
    static constexpr std::int32_t kMaxTickSpacing = 16383;

    // Swap fee in pips (millionths), below kFeeLimit.
    std::uint32_t fee = 0;
    // kMinTickSpacing to kMaxTickSpacing.
    std::int32_t tick_spacing = 1;
    U128 max_liquidity_per_tick;

    // The parameters of a pool, or "Invalid pool: ..." (see check).
    static Result<PoolParameters, PoolError> make(std::uint32_t fee, std::int32_t tick_spacing);
    // Refuses a fee or spacing no pool can run with: "Invalid pool: fee 1000000 >= 1000000",
    // "Invalid pool: tick_spacing 0 < 1", "Invalid pool: tick_spacing 16384 > 16383".
    static Result<void, PoolError> check(std::uint32_t fee, std::int32_t tick_spacing);
};

}  // namespace ombrelix::uniswap_v3
