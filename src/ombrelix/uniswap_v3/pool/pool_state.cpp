/*
 * Records and undoes writes to a pool state. Each setter swaps the new value in and records the
 * old one as a UniswapV3StateChange. Each child-map accessor hands out a ref whose recorder lifts
 * that map's changes into the matching variant alternative, so one log holds every change. revert
 * dispatches an entry back to the field or map it came from. Undoing the entries newest first
 * restores the checkpoint.
 */
#include "ombrelix/uniswap_v3/pool/pool_state.hpp"

#include "ombrelix/core/dyn_revertible.hpp"

namespace ombrelix::uniswap_v3 {

void UniswapV3State::revert(Change&& change) {
    using C = UniswapV3StateChange;
    // std::visit needs an overload for every alternative. Scalar fields get their whole previous
    // value back; map entries are handed to core::revert_change for that map.
    struct Undo {
        UniswapV3State& s;
        void operator()(C::Liquidity& c) const { s.liquidity = c.previous; }
        void operator()(C::FeeGrowthGlobal& c) const { s.fee_growth_global_x128 = c.previous; }
        void operator()(C::ProtocolFees& c) const { s.protocol_fees = c.previous; }
        void operator()(C::Slot0Field& c) const { s.slot0 = c.previous; }
        void operator()(C::PositionsEntry& c) const { core::revert_change(s.positions, std::move(c.change)); }
        void operator()(C::TicksEntry& c) const { core::revert_change(s.ticks, std::move(c.change)); }
        void operator()(C::TickBitmapEntry& c) const { core::revert_change(s.tick_bitmap, std::move(c.change)); }
        void operator()(C::ObservationsEntry& c) const { core::revert_change(s.observations, std::move(c.change)); }
        void operator()(C::MetricsCollectorField& c) const { s.metrics_collector.revert(std::move(c.change)); }
    };
    // Moves the change's payload into the matching handler, which consumes it.
    std::visit(Undo{*this}, change.kind);
}

void UniswapV3State::revert(core::BoxedChange change) { core::revert_boxed(*this, std::move(change)); }

}  // namespace ombrelix::uniswap_v3

namespace ombrelix::core {
namespace {

using uniswap_v3::UniswapV3StateChange;

// Each lift wraps one map's change in its state-level alternative, so the child ref records into
// the parent's log.
UniswapV3StateChange lift_positions(ChangeOf<uniswap_v3::Positions>&& c) {
    return {UniswapV3StateChange::PositionsEntry{std::move(c)}};
}
UniswapV3StateChange lift_ticks(ChangeOf<uniswap_v3::TicksMap>&& c) {
    return {UniswapV3StateChange::TicksEntry{std::move(c)}};
}
UniswapV3StateChange lift_tick_bitmap(ChangeOf<uniswap_v3::TickBitmap>&& c) {
    return {UniswapV3StateChange::TickBitmapEntry{std::move(c)}};
}
UniswapV3StateChange lift_observations(ChangeOf<uniswap_v3::ObservationArray>&& c) {
    return {UniswapV3StateChange::ObservationsEntry{std::move(c)}};
}

}  // namespace

void RevertibleRef<uniswap_v3::UniswapV3State>::set_liquidity(const num::U128& value) {
    // std::exchange writes the new value and returns the old one in one step, and the old value is
    // what the change keeps for undo.
    recorder_.record({UniswapV3StateChange::Liquidity{std::exchange(value_->liquidity, value)}});
}

void RevertibleRef<uniswap_v3::UniswapV3State>::set_fee_growth_global_x128(const Pair<num::U256>& value) {
    recorder_.record({UniswapV3StateChange::FeeGrowthGlobal{std::exchange(value_->fee_growth_global_x128, value)}});
}

void RevertibleRef<uniswap_v3::UniswapV3State>::set_protocol_fees(const Pair<num::U128>& value) {
    recorder_.record({UniswapV3StateChange::ProtocolFees{std::exchange(value_->protocol_fees, value)}});
}

void RevertibleRef<uniswap_v3::UniswapV3State>::set_slot0(const uniswap_v3::Slot0& value) {
    // The whole previous slot0 is kept, so one undo restores every slot0 field at once.
    recorder_.record({UniswapV3StateChange::Slot0Field{std::exchange(value_->slot0, value)}});
}

// The & qualifier allows this only on an lvalue ref; the returned ref is built on this ref's
// recorder.
RevertibleRef<uniswap_v3::Positions> RevertibleRef<uniswap_v3::UniswapV3State>::positions() & {
    return {value_->positions, ChangeRecorder<ChangeOf<uniswap_v3::Positions>>::lifting<&lift_positions>(recorder_)};
}

RevertibleRef<uniswap_v3::TicksMap> RevertibleRef<uniswap_v3::UniswapV3State>::ticks() & {
    return {value_->ticks, ChangeRecorder<ChangeOf<uniswap_v3::TicksMap>>::lifting<&lift_ticks>(recorder_)};
}

RevertibleRef<uniswap_v3::TickBitmap> RevertibleRef<uniswap_v3::UniswapV3State>::tick_bitmap() & {
    return {value_->tick_bitmap,
            ChangeRecorder<ChangeOf<uniswap_v3::TickBitmap>>::lifting<&lift_tick_bitmap>(recorder_)};
}

RevertibleRef<uniswap_v3::ObservationArray> RevertibleRef<uniswap_v3::UniswapV3State>::observations() & {
    return {value_->observations,
            ChangeRecorder<ChangeOf<uniswap_v3::ObservationArray>>::lifting<&lift_observations>(recorder_)};
}

}  // namespace ombrelix::core
