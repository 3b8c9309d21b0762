#pragma once
// The ticks that positions reference, with the tick library's rules: updating a tick when a position
// changes, crossing it during a swap (recorded writes, through core::RevertibleRef<TicksMap>), and the fee
// growth inside a range.
#include <cstdint>
#include <span>

#include "ombrelix/base/result.hpp"
#include "ombrelix/core/pair.hpp"
#include "ombrelix/core/revertible_map.hpp"
#include "ombrelix/uniswap_v3/pool/tick.hpp"
#include "ombrelix/uniswap_v3/pool_error.hpp"

namespace ombrelix::uniswap_v3 {

// The pool's global accumulators at the current block time, as a tick update or crossing reads them.
struct GlobalAccumulators {
    core::Pair<U256> fee_growth_global_x128;
    U160 seconds_per_liquidity_cumulative_x128;
    num::I56 tick_cumulative;
    std::uint32_t time = 0;
};

// A tick of a historical snapshot: its liquidity and fee growth outside.
struct InitialTick {
    std::int32_t tick;
    U128 liquidity_gross;
    I128 liquidity_net;
    core::Pair<U256> fee_growth_outside_x128;
};

class TicksMap : public core::RevertibleMap<std::int32_t, Tick> {
public:
    using RevertibleMap::RevertibleMap;

    // The tick's entry; an absent tick reads as all zero and uninitialized.
    const Tick& get(std::int32_t tick) const;

    // Fee growth per unit of liquidity inside [tick_lower, tick_upper), per token:
    // global - below(lower) - above(upper), modulo 2^256.
    core::Pair<U256> get_fee_growth_inside(std::int32_t tick_lower, std::int32_t tick_upper, std::int32_t tick_current,
                                           const core::Pair<U256>& fee_growth_global_x128) const;

    std::string debug_text() const;
    // A fresh map (no change records); a later entry for a tick replaces an earlier one.
    static TicksMap from_initial_ticks(std::span<const InitialTick> ticks);
};

// The most liquidity a tick may hold so that the sum over every usable tick fits in 128 bits:
// (2^128 - 1) / (2 * (887272 / spacing) + 1). The spacing must be positive.
U128 max_liquidity_per_tick(std::int32_t tick_spacing);

}  // namespace ombrelix::uniswap_v3

// Recorded changes of the ticks map.
template <>
class ombrelix::core::RevertibleRef<ombrelix::uniswap_v3::TicksMap>
    : public ombrelix::core::RevertibleMapRef<ombrelix::uniswap_v3::TicksMap> {
public:
    using RevertibleMapRef::RevertibleMapRef;

    // Adds liquidity_delta to the tick's gross liquidity (and to its net liquidity, negated for an upper
    // tick). A tick initialized at or below the current tick takes the globals as its outside values: all
    // growth so far counts as below it. Returns whether the tick flipped between initialized and not.
    // Fails with "LA"/"LS", "LO" above max_liquidity, or "ovewrflow" for the net liquidity; a failure
    // changes nothing.
    Result<bool, uniswap_v3::PoolError> update(std::int32_t tick, std::int32_t tick_current,
                                               const num::I128& liquidity_delta,
                                               const uniswap_v3::GlobalAccumulators& globals, bool upper,
                                               const num::U128& max_liquidity);

    // Flips the tick's outside accumulators to the other side (global - outside) and returns its net
    // liquidity. An absent tick is written too.
    num::I128 cross(std::int32_t tick, const uniswap_v3::GlobalAccumulators& globals);

    // Removes the tick's entry.
    void clear(std::int32_t tick) { remove(tick); }
};
