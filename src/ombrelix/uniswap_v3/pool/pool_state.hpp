#pragma once
// The whole state of one native pool during a run.
#include "ombrelix/core/pair.hpp"
#include "ombrelix/uniswap_v3/metrics/uniswap_v3_metrics_collector.hpp"
#include "ombrelix/uniswap_v3/pool/observation_array.hpp"
#include "ombrelix/uniswap_v3/pool/pool_state_change.hpp"
#include "ombrelix/uniswap_v3/pool/positions.hpp"
#include "ombrelix/uniswap_v3/pool/slot0.hpp"
#include "ombrelix/uniswap_v3/pool/tick_bitmap.hpp"
#include "ombrelix/uniswap_v3/pool/ticks_map.hpp"

namespace ombrelix::uniswap_v3 {

struct UniswapV3State {
    // Liquidity of the positions whose range holds the current tick.
    U128 liquidity;
    // Fees earned per unit of liquidity since the pool began (Q128.128, wrapping), per token.
    core::Pair<U256> fee_growth_global_x128;
    // The protocol's share of swap fees so far, per token.
    core::Pair<U128> protocol_fees;
    Positions positions;
    TicksMap ticks;
    TickBitmap tick_bitmap;
    ObservationArray observations;
    Slot0 slot0;
    UniswapV3MetricsCollector metrics_collector;

    // Undoes one recorded change (changes are undone newest first).
    void revert(UniswapV3StateChange&& change);

    // Content equality: hash-map order does not count.
    friend bool operator==(const UniswapV3State&, const UniswapV3State&) = default;
};

// Recorded writes of a pool state: every write stores the new value and records the old one.
class UniswapV3StateRef {
public:
    UniswapV3StateRef(UniswapV3State& state, UniswapV3StateRecorder& recorder) : state_(state), recorder_(recorder) {}

    const UniswapV3State& get() const { return state_; }

    void set_liquidity(const U128& value);
    void set_fee_growth_global_x128(const core::Pair<U256>& value);
    void set_protocol_fees(const core::Pair<U128>& value);
    void set_slot0(const Slot0& value);

    TicksRef ticks() { return {state_.ticks, recorder_}; }
    TickBitmapRef tick_bitmap() { return {state_.tick_bitmap, recorder_}; }
    ObservationsRef observations() { return {state_.observations, recorder_}; }
    PositionsRef positions() { return {state_.positions, recorder_}; }

private:
    UniswapV3State& state_;
    UniswapV3StateRecorder& recorder_;
};

}  // namespace ombrelix::uniswap_v3
