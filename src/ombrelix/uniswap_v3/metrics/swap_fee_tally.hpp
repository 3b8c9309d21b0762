#pragma once
// The fee of a swap, taken from the steps the pool's swap took instead of replaying them. The collector's
// fee is the replay's over its own copy of the tick net liquidities (FeesCalculator::compute_fees), and
// that copy keeps ticks the pool has dropped, at which the replay stops and rounds once more: so the tally
// follows the replay step by step, searching the collector's map from the replay's tick, and keeps the
// swap's fees only while each step is the one the replay would take. Otherwise the replay runs after all.
#include <cstdint>

#include "ombrelix/base/result.hpp"
#include "ombrelix/uniswap_v3/math/constants.hpp"
#include "ombrelix/uniswap_v3/metrics/uniswap_v3_metrics_collector.hpp"
#include "ombrelix/uniswap_v3/pool/pool_parameters.hpp"
#include "ombrelix/uniswap_v3/pool/pool_state.hpp"
#include "ombrelix/uniswap_v3/pool/swap.hpp"
#include "ombrelix/uniswap_v3/pool_error.hpp"

namespace ombrelix::uniswap_v3 {

class SwapFeeTally final : public SwapStepObserver {
public:
    // Made before the swap: the collector and the pool as they stand then. The collector must not change
    // until fee() is read.
    SwapFeeTally(const UniswapV3MetricsCollector& collector, const UniswapV3State& pool,
                 const PoolParameters& parameters, bool zero_for_one);

    void step_taken(const SwapStepTaken& step) override;

    // The swap's fee as FeesCalculator::compute_fees gives it for the swap's amount and price limit: the
    // steps' fee total when every step was the replay's, else the replay's result.
    Result<U256, PoolError> fee(const I256& amount_specified, const U160& sqrt_price_limit_x96) const;

    // Whether every step so far was the replay's (the fee then needs no replay).
    bool follows_replay() const { return follows_; }

private:
    // Whether the replay takes the same step (its fee then counted).
    bool replay_takes(const SwapStepTaken& step);

    const UniswapV3MetricsCollector& collector_;
    bool zero_for_one_;
    bool follows_;
    bool ended_ = false;  // a step stopped short of its tick: the replay takes no further step
    std::int32_t tick_;   // the replay's tick
    U256 total_;
};

}  // namespace ombrelix::uniswap_v3
