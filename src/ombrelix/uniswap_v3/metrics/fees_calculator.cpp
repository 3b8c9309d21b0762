/*
 * Finds a swap's fee by replaying it over the collector's tick net liquidities. It starts from the
 * collector's last price, tick and liquidity. Each step runs to the next boundary in the swap's
 * direction, and the steps' fees are summed until the amount is spent or the price limit is
 * reached.
 */
#include "ombrelix/uniswap_v3/metrics/fees_calculator.hpp"

#include <algorithm>

#include "ombrelix/uniswap_v3/math/liquidity_math.hpp"
#include "ombrelix/uniswap_v3/math/swap_math.hpp"
#include "ombrelix/uniswap_v3/math/tick_math.hpp"

namespace ombrelix::uniswap_v3 {

std::pair<std::int32_t, bool> FeesCalculator::next_initialized_tick_within_one_word(
    std::int32_t tick, const std::map<std::int32_t, I128>& ticks, std::int32_t spacing, bool lte) {
    // This is floor division: C++ truncates toward zero, so tick -5 with spacing 10 gives 0, and
    // the decrement makes it -1.
    std::int32_t compressed = tick / spacing;
    if (tick < 0 && tick % spacing != 0) --compressed;
    if (lte) {
        // Clearing the low 8 bits gives the word's first compressed tick: compressed -1 gives
        // -256, which is -2560 with spacing 10.
        const std::int32_t word_start = (compressed & ~0xff) * spacing;
        auto it = ticks.upper_bound(tick);
        if (it != ticks.begin() && std::prev(it)->first >= word_start) return {std::prev(it)->first, true};
        return {word_start, false};
    }
    // The upward search starts one spacing past the current one, and word_end is the last
    // compressed tick of that word. For example, compressed 10 gives bit 11 and word_end 255 *
    // spacing.
    const std::int32_t bit = (compressed + 1) & 0xff;
    const std::int32_t word_end = (compressed + 1 + (255 - bit)) * spacing;
    auto it = ticks.lower_bound(tick + 1);
    if (it != ticks.end() && it->first <= word_end) return {it->first, true};
    return {word_end, false};
}

Result<U256, PoolError> FeesCalculator::compute_fees(const UniswapV3MetricsCollector& c, bool zero_for_one,
                                                     const I256& amount_specified, const U160& limit) {
    // The word arithmetic divides by the spacing, so zero or negative spacing is refused first.
    if (c.tick_spacing <= 0) return err(PoolError::message("Invalid tick spacing: must be positive"));
    const bool exact_input = !amount_specified.is_negative() && !amount_specified.is_zero();
    I256 remaining = amount_specified;
    U160 price = c.last_sqrt_price_x96;
    std::int32_t tick = c.last_tick;
    U128 liquidity = c.last_liquidity;
    U256 total;
    while (!remaining.is_zero() && price != limit) {
        auto [tick_next, initialized] =
            next_initialized_tick_within_one_word(tick, c.ticks_liquidity_net, c.tick_spacing, zero_for_one);
        tick_next = std::clamp(tick_next, MIN_TICK, MAX_TICK);
        const U160 price_next = OMBRELIX_TRY(get_sqrt_ratio_at_tick(tick_next));
        // Price falls when zero_for_one, so the step stops at whichever of the tick price and the
        // limit it reaches first.
        const U160 target = zero_for_one ? std::max(price_next, limit) : std::min(price_next, limit);
        const SwapStep step = OMBRELIX_TRY(compute_swap_step(price, target, liquidity, remaining, c.fee));
        price = step.sqrt_ratio_next_x96;
        total = total + step.fee_amount;
        if (exact_input) {
            // Exact input spends input plus fee. Exact output starts negative and climbs toward
            // zero by each step's output.
            remaining = remaining - I256::from_bits(step.amount_in + step.fee_amount);
        } else {
            remaining = remaining + I256::from_bits(step.amount_out);
        }
        if (price == price_next) {
            if (initialized) {
                auto it = c.ticks_liquidity_net.find(tick_next);
                I128 net = it == c.ticks_liquidity_net.end() ? I128() : it->second;
                // Net liquidity is added when crossing upward, so it is subtracted when crossing
                // down.
                if (zero_for_one) net = -net;
                auto next = add_delta(liquidity, net);
                if (!next) return err(PoolError(next.error()));
                liquidity = *next;
            }
            // Going down, the tick lands just below the crossed one so that the next search starts
            // past it.
            tick = zero_for_one ? tick_next - 1 : tick_next;
        } else {
            // The step stopped short of the tick because the amount ran out or the limit was
            // reached, so the tick is read from the price.
            tick = OMBRELIX_TRY(get_tick_at_sqrt_ratio(price));
        }
    }
    return total;
}

}  // namespace ombrelix::uniswap_v3
