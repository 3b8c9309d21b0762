#include "ombrelix/uniswap_v3/metrics/swap_fee_tally.hpp"

#include <algorithm>

#include "ombrelix/uniswap_v3/metrics/fees_calculator.hpp"

namespace ombrelix::uniswap_v3 {

// The replay starts from the collector's price and liquidity: it takes the swap's steps only if they are
// the pool's, with the pool's fee and spacing.
SwapFeeTally::SwapFeeTally(const UniswapV3MetricsCollector& collector, const UniswapV3State& pool,
                           const PoolParameters& parameters, bool zero_for_one)
    : collector_(collector),
      zero_for_one_(zero_for_one),
      follows_(collector.last_sqrt_price_x96 == pool.slot0.sqrt_price_x96 &&
               collector.last_liquidity == pool.liquidity && collector.fee == parameters.fee &&
               collector.tick_spacing == parameters.tick_spacing),
      tick_(collector.last_tick) {}

void SwapFeeTally::step_taken(const SwapStepTaken& step) {
    if (follows_) follows_ = replay_takes(step);
}

// The replay's step goes to the tick its own search finds; when that is the swap's tick, the step's
// price, liquidity and amounts are the swap's. Crossing it, the replay applies the collector's net
// liquidity: the swap's next steps stay the replay's only if that is the pool's. A step that stops short of
// its tick ends the replay's loop as it ends the swap's (it used the amount up or reached the limit); the
// swap's tick after it may differ from the replay's, so a further step is not followed.
bool SwapFeeTally::replay_takes(const SwapStepTaken& step) {
    if (ended_) return false;
    const auto& ticks = collector_.ticks_liquidity_net;
    auto [tick_next, initialized] =
        FeesCalculator::next_initialized_tick_within_one_word(tick_, ticks, collector_.tick_spacing, zero_for_one_);
    tick_next = std::clamp(tick_next, MIN_TICK, MAX_TICK);
    if (tick_next != step.tick_next || initialized != step.initialized) return false;
    total_ = total_ + step.fee_amount;
    if (!step.reached) {
        ended_ = true;
        return true;
    }
    if (initialized && ticks.find(tick_next)->second != step.liquidity_net) return false;
    tick_ = zero_for_one_ ? tick_next - 1 : tick_next;
    return true;
}

Result<U256, PoolError> SwapFeeTally::fee(const I256& amount_specified, const U160& sqrt_price_limit_x96) const {
    if (follows_) return total_;
    return FeesCalculator::compute_fees(collector_, zero_for_one_, amount_specified, sqrt_price_limit_x96);
}

}  // namespace ombrelix::uniswap_v3
