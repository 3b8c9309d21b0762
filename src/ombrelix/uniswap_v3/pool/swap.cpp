#include "ombrelix/uniswap_v3/pool/swap.hpp"

#include <algorithm>

#include "ombrelix/uniswap_v3/math/full_math.hpp"
#include "ombrelix/uniswap_v3/math/liquidity_math.hpp"
#include "ombrelix/uniswap_v3/math/swap_math.hpp"
#include "ombrelix/uniswap_v3/math/tick_math.hpp"
#include "ombrelix/uniswap_v3/pool/block_timestamp.hpp"

namespace ombrelix::uniswap_v3 {
namespace {

// Values fixed when the swap starts.
struct SwapStart {
    Slot0 slot0;
    std::uint8_t fee_share;  // 1/n of each fee goes to the protocol; 0: none
    std::uint32_t time;
    U128 liquidity;
    bool exact_input;
    bool zero_for_one;
    U160 limit;
    core::Pair<U256> fee_growth_global_x128;
    SwapStepObserver* steps;  // or none
};

// The running state of the loop.
struct SwapProgress {
    I256 amount_specified_remaining;
    I256 amount_calculated;
    U160 sqrt_price_x96;
    std::int32_t tick;
    U256 fee_growth_global_x128;  // of the input token
    U128 protocol_fee;
    U128 liquidity;
    std::optional<Cumulatives> oracle;  // read at most once, at the first initialized crossing
};

Result<void, PoolError> check_request(const Slot0& slot0, const SwapRequest& request, const U160& limit) {
    if (request.amount_specified.is_zero()) return err(PoolError::code("AS"));
    if (!slot0.unlocked) return err(PoolError::code("LOK"));
    const U160& price = slot0.sqrt_price_x96;
    const bool limit_ok =
        request.zero_for_one ? limit < price && limit > MIN_SQRT_RATIO : limit > price && limit < MAX_SQRT_RATIO;
    if (!limit_ok) return err(PoolError::code("SPL"));
    return {};
}

Result<I256, PoolError> to_signed(const U256& value) {
    auto signed_value = I256::from_unsigned(value);
    if (!signed_value) return err(signed_value.error());
    return *signed_value;
}

// Books one step's amounts, protocol fee and fee growth into the running state.
Result<void, PoolError> account_step(const SwapStart& start, SwapProgress& p, const SwapStep& step) {
    const I256 paid_in = OMBRELIX_TRY(to_signed(step.amount_in + step.fee_amount));
    const I256 paid_out = OMBRELIX_TRY(to_signed(step.amount_out));
    if (start.exact_input) {
        p.amount_specified_remaining -= paid_in;
        auto calculated = checked_sub(p.amount_calculated, paid_out);
        if (!calculated) return err(MathError::overflow());
        p.amount_calculated = *calculated;
    } else {
        p.amount_specified_remaining += paid_out;
        auto calculated = checked_add(p.amount_calculated, paid_in);
        if (!calculated) return err(MathError::overflow());
        p.amount_calculated = *calculated;
    }
    U256 fee = step.fee_amount;  // the liquidity providers' part
    if (start.fee_share != 0) {
        const U256 delta = fee / U256(start.fee_share);
        fee -= delta;
        auto delta128 = delta.narrow<128>();
        if (!delta128) return err(delta128.error());
        p.protocol_fee += *delta128;  // modulo 2^128
    }
    if (!p.liquidity.is_zero()) {
        p.fee_growth_global_x128 += OMBRELIX_TRY(mul_div(fee, Q128, U256(p.liquidity)));
    }
    return {};
}

// Crosses an initialized tick: flips its outside values and applies its net liquidity in the direction
// of the swap. Returns the tick's net liquidity as stored.
Result<I128, PoolError> cross_tick(UniswapV3StateRef& state, const SwapStart& start, SwapProgress& p,
                                   std::int32_t tick) {
    if (!p.oracle) {
        const Slot0& s0 = start.slot0;
        p.oracle = OMBRELIX_TRY(state.observations().observe(start.time, 0, s0.tick, s0.observation_index,
                                                             start.liquidity, s0.observation_cardinality));
    }
    const core::Pair<U256> fee_growth =
        start.zero_for_one ? core::Pair<U256>{p.fee_growth_global_x128, start.fee_growth_global_x128.second}
                           : core::Pair<U256>{start.fee_growth_global_x128.first, p.fee_growth_global_x128};
    const GlobalAccumulators globals{fee_growth, p.oracle->seconds_per_liquidity_cumulative_x128,
                                     p.oracle->tick_cumulative, start.time};
    const I128 liquidity_net = state.ticks().cross(tick, globals);
    // The most negative value stays as it is when negated.
    p.liquidity = OMBRELIX_TRY(add_delta(p.liquidity, start.zero_for_one ? -liquidity_net : liquidity_net));
    return liquidity_net;
}

// One step: to the next initialized tick within one bitmap word, the limit, or as far as the amount goes.
Result<void, PoolError> swap_step(UniswapV3StateRef& state, const PoolParameters& pool, const SwapStart& start,
                                  SwapProgress& p) {
    const U160 step_start_price = p.sqrt_price_x96;
    NextTick next =
        state.get().tick_bitmap.next_initialized_tick_within_one_word(p.tick, pool.tick_spacing, start.zero_for_one);
    next.tick = std::clamp(next.tick, MIN_TICK, MAX_TICK);
    const U160 next_price = OMBRELIX_TRY(get_sqrt_ratio_at_tick(next.tick));
    const bool beyond_limit = start.zero_for_one ? next_price < start.limit : next_price > start.limit;
    const U160 target = beyond_limit ? start.limit : next_price;

    const SwapStep step =
        OMBRELIX_TRY(compute_swap_step(p.sqrt_price_x96, target, p.liquidity, p.amount_specified_remaining, pool.fee));
    p.sqrt_price_x96 = step.sqrt_ratio_next_x96;
    OMBRELIX_TRY(account_step(start, p, step));

    const bool reached = p.sqrt_price_x96 == next_price;
    I128 crossed_net;
    if (reached) {
        if (next.initialized) crossed_net = OMBRELIX_TRY(cross_tick(state, start, p, next.tick));
        p.tick = start.zero_for_one ? next.tick - 1 : next.tick;
    } else if (p.sqrt_price_x96 != step_start_price) {
        p.tick = OMBRELIX_TRY(get_tick_at_sqrt_ratio(p.sqrt_price_x96));
    }
    if (start.steps) start.steps->step_taken({next.tick, next.initialized, reached, step.fee_amount, crossed_net});
    return {};
}

// Writes the swap's end state: price, tick and an observation when the tick moved, liquidity, fee growth
// and protocol fees. The slot0 read here is still unlocked.
void commit(UniswapV3StateRef& state, const SwapStart& start, const SwapProgress& p) {
    Slot0 slot0 = state.get().slot0;
    if (p.tick != start.slot0.tick) {
        const RingUpdate ring =
            state.observations().write(start.slot0.observation_index, start.time, start.slot0.tick, start.liquidity,
                                       start.slot0.observation_cardinality, start.slot0.observation_cardinality_next);
        slot0.observation_index = ring.first;
        slot0.observation_cardinality = ring.second;
        slot0.tick = p.tick;
    }
    slot0.sqrt_price_x96 = p.sqrt_price_x96;
    state.set_slot0(slot0);
    if (p.liquidity != start.liquidity) state.set_liquidity(p.liquidity);

    core::Pair<U256> fee_growth = start.fee_growth_global_x128;
    (start.zero_for_one ? fee_growth.first : fee_growth.second) = p.fee_growth_global_x128;
    state.set_fee_growth_global_x128(fee_growth);
    if (!p.protocol_fee.is_zero()) {
        core::Pair<U128> fees = state.get().protocol_fees;
        (start.zero_for_one ? fees.first : fees.second) += p.protocol_fee;  // modulo 2^128
        state.set_protocol_fees(fees);
    }
}

// A failed swap leaves the pool locked, recorded after its other changes; undoing the transaction unlocks it.
void lock(UniswapV3StateRef& state) {
    Slot0 slot0 = state.get().slot0;
    slot0.unlocked = false;
    state.set_slot0(slot0);
}

// The swap after its checks. The pool's lock is not written while the swap runs: nothing can enter the
// pool meanwhile, and the end state's slot0 is written once, unlocked, as the swap completes.
Result<SwapOutcome, PoolError> run_swap(UniswapV3StateRef& state, const PoolParameters& pool,
                                        const SwapRequest& request, const U160& limit, std::int64_t block_time,
                                        SwapStepObserver* steps) {
    const UniswapV3State& s = state.get();
    const SwapStart start{s.slot0,
                          std::uint8_t(request.zero_for_one ? s.slot0.fee_protocol % 16 : s.slot0.fee_protocol >> 4),
                          OMBRELIX_TRY(block_timestamp(block_time)),
                          s.liquidity,
                          !request.amount_specified.is_negative(),
                          request.zero_for_one,
                          limit,
                          s.fee_growth_global_x128,
                          steps};
    SwapProgress p{request.amount_specified,
                   I256(),
                   s.slot0.sqrt_price_x96,
                   s.slot0.tick,
                   request.zero_for_one ? s.fee_growth_global_x128.first : s.fee_growth_global_x128.second,
                   U128(),
                   s.liquidity,
                   std::nullopt};
    while (!p.amount_specified_remaining.is_zero() && p.sqrt_price_x96 != limit) {
        OMBRELIX_TRY(swap_step(state, pool, start, p));
    }
    commit(state, start, p);

    const I256 specified_used = request.amount_specified - p.amount_specified_remaining;
    SwapOutcome outcome;
    outcome.amount0 = request.zero_for_one == start.exact_input ? specified_used : p.amount_calculated;
    outcome.amount1 = request.zero_for_one == start.exact_input ? p.amount_calculated : specified_used;
    outcome.sqrt_price_x96 = p.sqrt_price_x96;
    outcome.liquidity = p.liquidity;
    outcome.tick = p.tick;
    outcome.sqrt_price_limit_x96 = limit;
    return outcome;
}

}  // namespace

Result<SwapOutcome, PoolError> swap(UniswapV3StateRef state, const PoolParameters& pool, const SwapRequest& request,
                                    std::int64_t block_time, SwapStepObserver* steps) {
    const U160 limit = request.sqrt_price_limit_x96.value_or(request.zero_for_one ? MIN_SQRT_RATIO_PLUS_ONE
                                                                                  : MAX_SQRT_RATIO_MINUS_ONE);
    OMBRELIX_TRY(check_request(state.get().slot0, request, limit));
    auto outcome = run_swap(state, pool, request, limit, block_time, steps);
    if (!outcome) lock(state);
    return outcome;
}

}  // namespace ombrelix::uniswap_v3
