#pragma once
// The fee a swap paid, found by replaying the swap over the collector's own copy of the tick net
// liquidities from the pool's price, tick and liquidity before it. Ticks the pool has dropped stay in the
// copy, so the replay may step at them and round once more per such step.
#include <cstdint>
#include <map>
#include <utility>

#include "ombrelix/base/result.hpp"
#include "ombrelix/uniswap_v3/math/constants.hpp"
#include "ombrelix/uniswap_v3/metrics/uniswap_v3_metrics_collector.hpp"
#include "ombrelix/uniswap_v3/pool_error.hpp"

namespace ombrelix::uniswap_v3 {

struct FeesCalculator {
    // The fee total in the input token.
    static Result<U256, PoolError> compute_fees(const UniswapV3MetricsCollector& collector, bool zero_for_one,
                                                const I256& amount_specified, const U160& sqrt_price_limit_x96);
    // The next tick of the map within the word of 256 spacings around `tick` (at or below it when lte, above
    // it otherwise), or the word's edge, uninitialized.
    static std::pair<std::int32_t, bool> next_initialized_tick_within_one_word(
        std::int32_t tick, const std::map<std::int32_t, I128>& ticks, std::int32_t spacing, bool lte);
};

}  // namespace ombrelix::uniswap_v3
