#pragma once
// The swap along the pool's concentrated-liquidity curve, as a state transition: checks, the loop over
// initialized ticks, fees, protocol fees, fee growth, tick crossings and the oracle write. Settling with
// the owner's wallet, the metrics hook and the refresh of positions come on top of it.
#include <cstdint>
#include <optional>

#include "ombrelix/base/result.hpp"
#include "ombrelix/uniswap_v3/pool/pool_parameters.hpp"
#include "ombrelix/uniswap_v3/pool/pool_state.hpp"
#include "ombrelix/uniswap_v3/pool_error.hpp"

namespace ombrelix::uniswap_v3 {

// The default price limits when a swap gives none: one step inside the extreme prices.
inline constexpr U160 MIN_SQRT_RATIO_PLUS_ONE = MIN_SQRT_RATIO + U160(1u);
inline constexpr U160 MAX_SQRT_RATIO_MINUS_ONE = MAX_SQRT_RATIO - U160(1u);

struct SwapRequest {
    bool zero_for_one = false;  // token0 in, token1 out
    I256 amount_specified;      // positive: exact input; negative: exact output
    std::optional<U160> sqrt_price_limit_x96;
};

struct SwapOutcome {
    // The pool's view: positive is paid by the owner, negative paid to the owner.
    I256 amount0;
    I256 amount1;
    U160 sqrt_price_x96;
    U128 liquidity;
    std::int32_t tick = 0;
    // The limit the swap ran against (the request's, or the default one).
    U160 sqrt_price_limit_x96;

    friend bool operator==(const SwapOutcome&, const SwapOutcome&) = default;
};

// One step of a swap as its loop took it.
struct SwapStepTaken {
    std::int32_t tick_next = 0;  // the tick the step aimed at, within the tick bounds
    bool initialized = false;    // whether the tick bitmap marks it
    bool reached = false;        // whether the step ended at its price
    U256 fee_amount;             // the step's whole fee, the protocol's share included
    I128 liquidity_net;          // the tick's stored net liquidity when the step crossed it, else 0
};

// Sees each step of a swap as it is taken (the steps of a swap that then fails included).
class SwapStepObserver {
public:
    virtual void step_taken(const SwapStepTaken& step) = 0;

protected:
    ~SwapStepObserver() = default;
};

// Fails with "AS" (zero amount), "LOK" (locked pool), "SPL" (limit not strictly between the price and the
// extreme in the swap's direction), the math and tick errors, and "Uint conversion error: ..." where a
// value leaves the width it is converted to. A successful swap unlocks the pool again before it returns; a
// failed one leaves it locked, with its other changes recorded, and the transaction's undo of those records
// restores the pool as it was. `steps`, when given, sees each step as it is taken.
Result<SwapOutcome, PoolError> swap(UniswapV3StateRef state, const PoolParameters& pool, const SwapRequest& request,
                                    std::int64_t block_time, SwapStepObserver* steps = nullptr);

}  // namespace ombrelix::uniswap_v3
