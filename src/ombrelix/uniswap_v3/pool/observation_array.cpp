/*
 * Carries observations forward in time, reads slots of the ring and answers oracle queries, and
 * records every write so it can be undone. Observation::transform is the one step that advances
 * cumulatives at a constant tick and liquidity. The recorded write, observe and observe_past use
 * it to append, refresh or extrapolate. observe_past bisects the ring for a past target and
 * interpolates between the two observations around it. The caller keeps the ring's index and
 * cardinality, passes them in, and stores the RingUpdate that initialize and write return.
 */
#include "ombrelix/uniswap_v3/pool/observation_array.hpp"

namespace ombrelix::uniswap_v3 {

Observation Observation::transform(const Observation& last, std::uint32_t block_timestamp, std::int32_t tick,
                                   const U128& liquidity) {
    // Unsigned subtraction still gives the elapsed seconds across a 2^32 rollover: last 4294967290
    // and now 4 give delta 10.
    const std::uint32_t delta = block_timestamp - last.block_timestamp;  // modulo 2^32
    Observation next;
    next.block_timestamp = block_timestamp;
    // |tick| * delta < 2^52: the product is exact; the sum wraps at 56 bits.
    next.tick_cumulative = last.tick_cumulative + num::I56(tick) * num::I56(std::int64_t(delta));
    // With no liquidity in range the span divides by 1, so it adds delta·2^128 rather than
    // dividing by zero.
    const U256 divisor = liquidity.is_zero() ? U256(1u) : U256(liquidity);
    // delta is below 2^32, so delta << 128 fits in 256 bits. The truncated quotient added to a
    // U160 wraps modulo 2^160. Delta 10 with liquidity 5 adds 2·2^128.
    next.seconds_per_liquidity_cumulative_x128 =
        last.seconds_per_liquidity_cumulative_x128 + ((U256(delta) << 128) / divisor).truncate<160>();
    next.initialized = true;
    return next;
}

const Observation& ObservationArray::get(std::uint16_t index) const {
    // A static default, so the reference returned for an empty slot stays valid after the call. It
    // reads as uninitialized.
    static const Observation empty{};
    auto it = find(index);
    return it == end() ? empty : it->second;
}

Result<Cumulatives, PoolError> ObservationArray::observe_past(std::uint32_t time, std::uint32_t seconds_ago,
                                                              std::int32_t tick, std::uint16_t index,
                                                              const U128& liquidity, std::uint16_t cardinality) const {
    // The target wraps the same way as the time difference in transform.
    const std::uint32_t target = time - seconds_ago;
    auto newest_it = find(index);
    // With no newest observation, or a ring of zero slots, there is nothing to search.
    if (newest_it == end() || cardinality == 0) return err(PoolError::code("OLD"));
    const Observation& newest = newest_it->second;
    // A target at or after the newest observation is extrapolated with the current tick and
    // liquidity; the ring is not searched.
    if (newest.block_timestamp <= target) {
        const Observation at =
            newest.block_timestamp == target ? newest : Observation::transform(newest, target, tick, liquidity);
        return Cumulatives{at.tick_cumulative, at.seconds_per_liquidity_cumulative_x128};
    }
    // The slot after the newest is the oldest once the ring has filled. Until then it is empty and
    // slot 0 is the oldest: with index 2 and cardinality 5, slot 3 is empty, so slot 0 is used.
    const Observation* oldest = &get(std::uint16_t((index + 1) % cardinality));
    if (!oldest->initialized) oldest = &get(0);
    if (target < oldest->block_timestamp) return err(PoolError::code("OLD"));

    // Bisection over ring positions, oldest first, for before.block_timestamp <= target <= after's.
    std::uint32_t low = (std::uint32_t(index) + 1) % cardinality;
    std::uint32_t high = low + cardinality - 1;
    while (low <= high) {
        const std::uint32_t i = (low + high) / 2;
        const Observation& before = get(std::uint16_t(i % cardinality));
        // An unwritten slot holds no time to compare, so the search moves on to newer positions.
        if (!before.initialized) {
            low = i + 1;
            continue;
        }
        const Observation& after = get(std::uint16_t((i + 1) % cardinality));
        const bool at_or_after_before = before.block_timestamp <= target;
        if (at_or_after_before && target <= after.block_timestamp) {
            if (target == before.block_timestamp) {
                return Cumulatives{before.tick_cumulative, before.seconds_per_liquidity_cumulative_x128};
            }
            if (target == after.block_timestamp) {
                return Cumulatives{after.tick_cumulative, after.seconds_per_liquidity_cumulative_x128};
            }
            // Both time differences come from uint32 subtraction, so a span across a 2^32 rollover
            // stays correct.
            const std::int64_t observation_delta = std::int64_t(after.block_timestamp - before.block_timestamp);
            const std::int64_t target_delta = std::int64_t(target - before.block_timestamp);
            // The tick rate over the span is truncated by integer division, then scaled. Before
            // 100 at t 0, after 400 at t 10 and target 4 give 100 + 30·4 = 220.
            const num::I56 tick_cumulative =
                before.tick_cumulative +
                ((after.tick_cumulative - before.tick_cumulative) / num::I56(observation_delta)) *
                    num::I56(target_delta);
            // The difference wraps in 160 bits before widening. Its product with target_delta,
            // below 2^32, then stays within 256 bits.
            const U256 spl_delta =
                U256(after.seconds_per_liquidity_cumulative_x128 - before.seconds_per_liquidity_cumulative_x128);
            const U160 seconds_per_liquidity =
                before.seconds_per_liquidity_cumulative_x128 +
                ((spl_delta * U256(std::uint64_t(target_delta))) / U256(std::uint64_t(observation_delta)))
                    .truncate<160>();
            return Cumulatives{tick_cumulative, seconds_per_liquidity};
        }
        if (!at_or_after_before) {
            // Stops before high would underflow below 0.
            if (i == 0) break;
            high = i - 1;
        } else {
            low = i + 1;
        }
    }
    // Only an inconsistent ring gets here.
    return err(PoolError::code("OLD"));
}

}  // namespace ombrelix::uniswap_v3

namespace ombrelix::core {

using uniswap_v3::Cumulatives;
using uniswap_v3::Observation;
using uniswap_v3::PoolError;
using uniswap_v3::RingUpdate;

// Overwrites slot 0 with zero cumulatives at `time`, marked initialized.
RingUpdate RevertibleRef<uniswap_v3::ObservationArray>::initialize(std::uint32_t time) {
    insert(0, Observation{time, num::I56(), num::U160(), true});
    return {1, 1};
}

RingUpdate RevertibleRef<uniswap_v3::ObservationArray>::write(std::uint16_t index, std::uint32_t block_timestamp,
                                                              std::int32_t tick, const num::U128& liquidity,
                                                              std::uint16_t cardinality,
                                                              std::uint16_t cardinality_next) {
    // Taken by value: with cardinality 1 the insert below writes into this same slot, and
    // transform still needs the old contents.
    const Observation last = this->get().get(index);
    // A second write in the same block time changes nothing and returns the index and cardinality
    // unchanged.
    if (last.block_timestamp == block_timestamp) return {index, cardinality};
    // Growth happens only from the last slot. With cardinality 3, next 5 and index 2, the write
    // goes to slot 3 and cardinality becomes 5.
    const std::uint16_t cardinality_updated =
        cardinality_next > cardinality && index == std::uint16_t(cardinality - 1) ? cardinality_next : cardinality;
    OMBRELIX_CHECK(cardinality_updated >= 1, "observation cardinality must be at least 1");
    // The inner cast wraps index 65535 to 0 before the modulo.
    const auto index_updated = std::uint16_t(std::uint16_t(index + 1) % cardinality_updated);
    insert(index_updated, Observation::transform(last, block_timestamp, tick, liquidity));
    return {index_updated, cardinality_updated};
}

Result<Cumulatives, PoolError> RevertibleRef<uniswap_v3::ObservationArray>::observe(
    std::uint32_t time, std::uint32_t seconds_ago, std::int32_t tick, std::uint16_t index, const num::U128& liquidity,
    std::uint16_t cardinality) {
    // A past read goes to the const search, which stores nothing.
    if (seconds_ago != 0) return this->get().observe_past(time, seconds_ago, tick, index, liquidity, cardinality);
    const Observation* stored = get(index);
    // An observation already at `time` is returned without recording any change.
    if (stored != nullptr && stored->block_timestamp == time) {
        return Cumulatives{stored->tick_cumulative, stored->seconds_per_liquidity_cumulative_x128};
    }
    // Stored (an all-zero one where there was none) and refreshed to the block time in place.
    Observation& current = modify(index);
    // A slot created empty has timestamp 0, so unless `time` is 0 it is carried forward from zero
    // cumulatives.
    if (current.block_timestamp != time) current = Observation::transform(current, time, tick, liquidity);
    return Cumulatives{current.tick_cumulative, current.seconds_per_liquidity_cumulative_x128};
}

}  // namespace ombrelix::core
