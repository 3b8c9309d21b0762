#pragma once
// One step of a swap inside a range of constant liquidity.
#include <cstdint>

#include "ombrelix/base/result.hpp"
#include "ombrelix/uniswap_v3/math/constants.hpp"
#include "ombrelix/uniswap_v3/pool_error.hpp"

namespace ombrelix::uniswap_v3 {

struct SwapStep {
    U160 sqrt_ratio_next_x96;
    U256 amount_in;
    U256 amount_out;
    U256 fee_amount;

    friend bool operator==(const SwapStep&, const SwapStep&) = default;
};

// Moves the price from current toward target (zero for one when current >= target) until amount_remaining
// is used up (exact input, amount_remaining >= 0, the fee taken out first) or delivered (exact output,
// amount_remaining < 0). fee_pips must be at most 1000000 (the pool's fee is checked when it is built).
Result<SwapStep, PoolError> compute_swap_step(const U160& sqrt_ratio_current_x96, const U160& sqrt_ratio_target_x96,
                                              const U128& liquidity, const I256& amount_remaining,
                                              std::uint32_t fee_pips);

}  // namespace ombrelix::uniswap_v3
