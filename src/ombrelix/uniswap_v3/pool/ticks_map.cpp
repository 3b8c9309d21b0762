/*
 * Keeps per-tick records keyed by tick index, with read-only queries on the map and recorded
 * writes through its RevertibleRef. A position change calls update on its lower and upper ticks,
 * which sets gross and net liquidity and, on first use, the outside accumulators. A swap calls
 * cross at each tick it passes, which moves the outside values to the other side.
 * get_fee_growth_inside combines the outside values of both bounds with the globals, and
 * max_liquidity_per_tick gives the bound that update checks.
 */
#include "ombrelix/uniswap_v3/pool/ticks_map.hpp"

#include "ombrelix/uniswap_v3/math/liquidity_math.hpp"

namespace ombrelix::uniswap_v3 {

const Tick& TicksMap::get(std::int32_t tick) const {
    // A single shared default record, so reading an absent tick needs no insertion into the map.
    static const Tick absent{};
    auto it = find(tick);
    return it == end() ? absent : it->second;
}

core::Pair<U256> TicksMap::get_fee_growth_inside(std::int32_t tick_lower, std::int32_t tick_upper,
                                                 std::int32_t tick_current, const core::Pair<U256>& global) const {
    const Tick& lower = get(tick_lower);
    const Tick& upper = get(tick_upper);
    auto inside = [&](const U256& global_growth, const U256& lower_outside, const U256& upper_outside) {
        // With the price at or above the lower tick, its outside value is the growth below it;
        // otherwise that value holds the growth above it, and the rest of the global growth lies
        // below.
        const U256 below = tick_current >= tick_lower ? lower_outside : global_growth - lower_outside;
        const U256 above = tick_current < tick_upper ? upper_outside : global_growth - upper_outside;
        // Example with global 100, lower outside 30 and upper outside 20: with current inside the
        // range, below is 30, above is 20 and inside is 50; with current below the lower tick,
        // below becomes 70 and inside is 10.
        return global_growth - below - above;
    };
    return {inside(global.first, lower.fee_growth_outside_x128.first, upper.fee_growth_outside_x128.first),
            inside(global.second, lower.fee_growth_outside_x128.second, upper.fee_growth_outside_x128.second)};
}

TicksMap TicksMap::from_initial_ticks(std::span<const InitialTick> ticks) {
    TicksMap result;
    for (const InitialTick& t : ticks) {
        Tick value;
        value.liquidity_gross = t.liquidity_gross;
        value.liquidity_net = t.liquidity_net;
        value.fee_growth_outside_x128 = t.fee_growth_outside_x128;
        // Only liquidity and fee growth come from the snapshot; the seconds and tick cumulatives
        // keep their default values.
        value.initialized = true;
        result.insert_or_assign(t.tick, value);
    }
    return result;
}

U128 max_liquidity_per_tick(std::int32_t tick_spacing) {
    OMBRELIX_CHECK(tick_spacing > 0, "tick spacing must be positive");
    // The division truncates: spacing 60 gives 887272 / 60 = 14787, so there are 29575 usable
    // ticks.
    const std::uint64_t usable_ticks = 2 * std::uint64_t(MAX_TICK / tick_spacing) + 1;
    return U128::max() / U128(usable_ticks);
}

}  // namespace ombrelix::uniswap_v3

namespace ombrelix::core {

using uniswap_v3::GlobalAccumulators;
using uniswap_v3::PoolError;
using uniswap_v3::Tick;

Result<bool, PoolError> RevertibleRef<uniswap_v3::TicksMap>::update(std::int32_t tick, std::int32_t tick_current,
                                                                    const num::I128& liquidity_delta,
                                                                    const GlobalAccumulators& globals, bool upper,
                                                                    const num::U128& max_liquidity) {
    // This is a copy: every check runs on it, and the map is written only at the end by insert.
    Tick info = this->get().get(tick);
    const num::U128 gross_before = info.liquidity_gross;
    const num::U128 gross_after = OMBRELIX_TRY(uniswap_v3::add_delta(gross_before, liquidity_delta));
    if (gross_after > max_liquidity) return err(PoolError::code("LO"));
    // Example: gross 0 to 100 flips, 100 to 150 does not, and 100 with delta -100 flips back.
    const bool flipped = gross_after.is_zero() != gross_before.is_zero();

    if (gross_before.is_zero()) {
        // A tick above the current one keeps zero outside values. Since its outside then means
        // growth above it, this too counts all growth so far as below it.
        if (tick <= tick_current) {
            info.fee_growth_outside_x128 = globals.fee_growth_global_x128;
            info.seconds_per_liquidity_outside_x128 = globals.seconds_per_liquidity_cumulative_x128;
            info.tick_cumulative_outside = globals.tick_cumulative;
            info.seconds_outside = globals.time;
        }
        info.initialized = true;
    }
    auto net =
        upper ? checked_sub(info.liquidity_net, liquidity_delta) : checked_add(info.liquidity_net, liquidity_delta);
    if (!net) return err(uniswap_v3::MathError::overflow());
    info.liquidity_net = *net;
    info.liquidity_gross = gross_after;
    insert(tick, info);
    return flipped;
}

num::I128 RevertibleRef<uniswap_v3::TicksMap>::cross(std::int32_t tick, const GlobalAccumulators& globals) {
    // modify creates the entry when it is absent, which is why an absent tick gets written.
    Tick& info = modify(tick);
    info.fee_growth_outside_x128.first = globals.fee_growth_global_x128.first - info.fee_growth_outside_x128.first;
    info.fee_growth_outside_x128.second = globals.fee_growth_global_x128.second - info.fee_growth_outside_x128.second;
    info.seconds_per_liquidity_outside_x128 =
        globals.seconds_per_liquidity_cumulative_x128 - info.seconds_per_liquidity_outside_x128;
    info.tick_cumulative_outside = globals.tick_cumulative - info.tick_cumulative_outside;
    info.seconds_outside = globals.time - info.seconds_outside;
    // Crossing twice at unchanged globals restores the outside values: 100 - 30 = 70, then 100 -
    // 70 = 30.
    return info.liquidity_net;
}

}  // namespace ombrelix::core
