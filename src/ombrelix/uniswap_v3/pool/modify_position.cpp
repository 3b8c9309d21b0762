/*
 * Changes a position's liquidity in the pool state. In order, it checks the ticks, converts the
 * block time, updates both bound ticks and the bitmap, credits the owner's fees, clears ticks
 * emptied by a removal, and settles the token amounts against the current tick. mint turns a
 * positive amount into the delta. burn turns the amount into a negative delta and then adds the
 * withdrawn amounts to the position's tokens owed. Without an owner, no position is written, but
 * the ticks and amounts still change.
 */
#include "ombrelix/uniswap_v3/pool/modify_position.hpp"

#include "ombrelix/num/wide_mul_div.hpp"
#include "ombrelix/uniswap_v3/math/liquidity_math.hpp"
#include "ombrelix/uniswap_v3/math/sqrt_price_math.hpp"
#include "ombrelix/uniswap_v3/math/tick_math.hpp"
#include "ombrelix/uniswap_v3/pool/block_timestamp.hpp"

namespace ombrelix::uniswap_v3 {
namespace {

Result<void, PoolError> check_tick_order(const TickRange& range) {
    // Equal bounds are refused too: a range needs lower strictly below upper.
    if (range.lower >= range.upper) return err(PoolError::code("TLU"));
    return {};
}

Result<void, PoolError> check_ticks(const TickRange& range) {
    OMBRELIX_TRY(check_tick_order(range));
    // The order is checked before the bounds, so a reversed range reports TLU even when it also
    // lies outside the tick limits.
    if (range.lower < MIN_TICK) return err(PoolError::code("TLM"));
    if (range.upper > MAX_TICK) return err(PoolError::code("TUM"));
    return {};
}

// Updates both ticks for the delta and flips the ones that changed state in the bitmap.
// Returns whether the lower and the upper tick flipped.
Result<core::Pair<bool>, PoolError> update_ticks(UniswapV3StateRef& state, const PoolParameters& pool,
                                                 const TickRange& range, const I128& liquidity_delta,
                                                 std::uint32_t time) {
    const UniswapV3State& s = state.get();
    const Slot0& slot0 = s.slot0;
    // Observing with a seconds-ago of zero gives the current cumulatives, which update_ticks hands
    // to each tick it updates.
    const Cumulatives oracle = OMBRELIX_TRY(state.observations().observe(time, 0, slot0.tick, slot0.observation_index,
                                                                         s.liquidity, slot0.observation_cardinality));
    const GlobalAccumulators globals{s.fee_growth_global_x128, oracle.seconds_per_liquidity_cumulative_x128,
                                     oracle.tick_cumulative, time};
    auto ticks = state.ticks();
    // The fifth argument is false for the lower tick and true for the upper tick.
    const bool lower_flipped = OMBRELIX_TRY(
        ticks.update(range.lower, slot0.tick, liquidity_delta, globals, false, pool.max_liquidity_per_tick));
    const bool upper_flipped = OMBRELIX_TRY(
        ticks.update(range.upper, slot0.tick, liquidity_delta, globals, true, pool.max_liquidity_per_tick));
    // The bitmap changes only for a tick whose update reported a flip.
    if (lower_flipped) OMBRELIX_TRY(state.tick_bitmap().flip_tick(range.lower, pool.tick_spacing));
    if (upper_flipped) OMBRELIX_TRY(state.tick_bitmap().flip_tick(range.upper, pool.tick_spacing));
    return core::Pair<bool>{lower_flipped, upper_flipped};
}

// The token amounts of a liquidity change at the current tick; an in-range change also writes an
// observation and moves the pool's liquidity.
Result<core::Pair<I256>, PoolError> settle_amounts(UniswapV3StateRef& state, std::int32_t tick_current,
                                                   const TickRange& range, const I128& liquidity_delta,
                                                   std::uint32_t time) {
    const U160 price_lower = OMBRELIX_TRY(get_sqrt_ratio_at_tick(range.lower));
    const U160 price_upper = OMBRELIX_TRY(get_sqrt_ratio_at_tick(range.upper));
    // Below the range only token0 is owed, over the whole range; at or above the upper tick only
    // token1. For example, at tick 100 with range [200, 400], only amount0 is computed.
    if (tick_current < range.lower) {
        return core::Pair<I256>{OMBRELIX_TRY(get_amount0_delta_signed(price_lower, price_upper, liquidity_delta)),
                                I256()};
    }
    if (tick_current >= range.upper) {
        return core::Pair<I256>{I256(),
                                OMBRELIX_TRY(get_amount1_delta_signed(price_lower, price_upper, liquidity_delta))};
    }
    const UniswapV3State& s = state.get();
    Slot0 slot0 = s.slot0;
    // The observation is written with the liquidity before this change, since liquidity is moved
    // only afterwards.
    const RingUpdate ring =
        state.observations().write(slot0.observation_index, time, tick_current, s.liquidity,
                                   slot0.observation_cardinality, slot0.observation_cardinality_next);
    slot0.observation_index = ring.first;
    slot0.observation_cardinality = ring.second;
    // Only the ring's index and cardinality change in slot0; the sqrt price used for the amounts
    // below is the unchanged one.
    state.set_slot0(slot0);
    const core::Pair<I256> amounts{
        OMBRELIX_TRY(get_amount0_delta_signed(slot0.sqrt_price_x96, price_upper, liquidity_delta)),
        OMBRELIX_TRY(get_amount1_delta_signed(price_lower, slot0.sqrt_price_x96, liquidity_delta))};
    // The pool's active liquidity moves only on this in-range path.
    state.set_liquidity(OMBRELIX_TRY(add_delta(s.liquidity, liquidity_delta)));
    return amounts;
}

// floor(growth * liquidity / 2^128), which must fit in 128 bits.
Result<U128, PoolError> fees_earned(const U256& growth, const U128& liquidity) {
    // A wide multiply-divide keeps the full product of growth and liquidity. For example, a growth
    // of 2^128 times a liquidity of 5 gives 5; a quotient beyond 128 bits is refused.
    const num::WideQuotient q = num::wide_mul_div(growth, U256(liquidity), Q128);
    auto narrowed = q.value.narrow<128>();
    if (!q.fits || !narrowed) return err(num::ConversionError{num::ConversionError::Reason::TooLarge, 128});
    return *narrowed;
}

Result<U128, PoolError> to_u128(const U256& value) {
    auto narrowed = value.narrow<128>();
    if (!narrowed) return err(narrowed.error());
    return *narrowed;
}

}  // namespace

Result<core::Pair<I256>, PoolError> modify_position(UniswapV3StateRef state, const PoolParameters& pool,
                                                    const std::optional<core::EthAddr>& owner, const TickRange& range,
                                                    const I128& liquidity_delta, std::int64_t block_time) {
    OMBRELIX_TRY(check_ticks(range));
    const std::uint32_t time = OMBRELIX_TRY(block_timestamp(block_time));
    // The tick and the global fee growth are read once, before any tick is written, and used for
    // every later step.
    const std::int32_t tick_current = state.get().slot0.tick;
    const core::Pair<U256> fee_growth_global = state.get().fee_growth_global_x128;

    core::Pair<bool> flipped{false, false};
    // A zero delta skips the ticks entirely, but the owner's fees are still credited below.
    if (!liquidity_delta.is_zero()) flipped = OMBRELIX_TRY(update_ticks(state, pool, range, liquidity_delta, time));

    // Fee growth inside is read after the ticks are updated, so a newly created bound tick already
    // carries its values.
    const core::Pair<U256> fee_growth_inside =
        state.get().ticks.get_fee_growth_inside(range.lower, range.upper, tick_current, fee_growth_global);
    if (owner) {
        auto positions = state.positions();
        OMBRELIX_TRY(update_position(positions, *owner, range, liquidity_delta, fee_growth_inside));
    }

    // Emptied ticks are cleared only after fee growth inside has been read from them.
    if (liquidity_delta.is_negative()) {
        if (flipped.first) state.ticks().clear(range.lower);
        if (flipped.second) state.ticks().clear(range.upper);
    }
    // A zero delta writes no observation and settles zero amounts.
    if (liquidity_delta.is_zero()) return core::Pair<I256>{};
    return settle_amounts(state, tick_current, range, liquidity_delta, time);
}

Result<void, PoolError> update_position(core::RevertibleRef<Positions>& positions, const core::EthAddr& owner,
                                        const TickRange& range, const I128& liquidity_delta,
                                        const core::Pair<U256>& fee_growth_inside_x128) {
    auto entry = positions.entry_nested(owner, range);
    Position position = entry.get();
    // Fees are computed on the liquidity held before the delta, from the growth since the
    // position's last update.
    const U128 owed0 = OMBRELIX_TRY(
        fees_earned(fee_growth_inside_x128.first - position.fee_growth_inside_last_x128.first, position.liquidity));
    const U128 owed1 = OMBRELIX_TRY(
        fees_earned(fee_growth_inside_x128.second - position.fee_growth_inside_last_x128.second, position.liquidity));
    position.liquidity = OMBRELIX_TRY(add_delta(position.liquidity, liquidity_delta));
    position.fee_growth_inside_last_x128 = fee_growth_inside_x128;
    position.tokens_owed.first += owed0;  // modulo 2^128, as on chain
    position.tokens_owed.second += owed1;
    // The position is copied, changed and stored back with a single set.
    entry.set(position);
    return {};
}

Result<std::optional<MintResult>, PoolError> mint(UniswapV3StateRef state, const PoolParameters& pool,
                                                  const std::optional<core::EthAddr>& owner, const TickRange& range,
                                                  const U128& amount, std::int64_t block_time) {
    // A range that can hold no position is refused even when the amount is zero: the amount may be zero only
    // because a user's minimums were not met, and the range is the caller's mistake whatever the amount.
    OMBRELIX_TRY(check_tick_order(range));
    // A zero amount returns no result and writes nothing, but only after the order check above.
    if (amount.is_zero()) return std::optional<MintResult>();
    // A positive i128 holds at most 2^127 - 1, so 2^127 and above is refused.
    if (amount >= U128::power_of_two(127)) return err(PoolError::message("Cannot convert u128 to i128"));
    const core::Pair<I256> amounts =
        OMBRELIX_TRY(modify_position(state, pool, owner, range, I128::from_bits(amount), block_time));
    return std::optional<MintResult>(
        MintResult{owner, range, amount, amounts.first.unsigned_abs(), amounts.second.unsigned_abs()});
}

Result<BurnResult, PoolError> burn(UniswapV3StateRef state, const PoolParameters& pool,
                                   const std::optional<core::EthAddr>& owner, const TickRange& range,
                                   const U128& amount, std::int64_t block_time) {
    // Unlike mint, exactly 2^127 is allowed here, because its negation -2^127 fits in i128. A zero
    // amount gives a zero delta: fees are credited and zero amounts are returned.
    if (amount > U128::power_of_two(127)) return err(PoolError::message("Cannot convert u128 to i128"));
    const I128 liquidity_delta = I128::from_bits(-amount);  // -2^127 for an amount of 2^127
    const core::Pair<I256> amounts =
        OMBRELIX_TRY(modify_position(state, pool, owner, range, liquidity_delta, block_time));
    const BurnResult result{owner, range, amount, amounts.first.unsigned_abs(), amounts.second.unsigned_abs()};
    if (owner) {
        // Both amounts are narrowed to 128 bits before the position is touched.
        const U128 withdrawn0 = OMBRELIX_TRY(to_u128(result.amount0));
        const U128 withdrawn1 = OMBRELIX_TRY(to_u128(result.amount1));
        auto positions = state.positions();
        auto entry = positions.entry_nested(*owner, range);  // made by modify_position
        entry.modify([&](Position& position) {
            // The burned tokens are added to tokens owed and become payable through collect.
            position.tokens_owed.first += withdrawn0;  // modulo 2^128
            position.tokens_owed.second += withdrawn1;
        });
    }
    return result;
}

}  // namespace ombrelix::uniswap_v3
