#include "ombrelix/uniswap_v3/pool/pool_state.hpp"

#include "ombrelix/core/internal_fault.hpp"

namespace ombrelix::uniswap_v3 {
namespace {

template <class Map, class Key, class Value>
void restore_entry(Map& map, const Key& key, std::optional<Value>&& previous) {
    if (previous) {
        map.insert_or_assign(key, std::move(*previous));
    } else {
        map.erase(key);
    }
}

}  // namespace

void UniswapV3State::revert(UniswapV3StateChange&& change) {
    using C = UniswapV3StateChange;
    struct Undo {
        UniswapV3State& s;
        void operator()(C::Liquidity& c) const { s.liquidity = c.previous; }
        void operator()(C::FeeGrowthGlobal& c) const { s.fee_growth_global_x128 = c.previous; }
        void operator()(C::ProtocolFees& c) const { s.protocol_fees = c.previous; }
        void operator()(C::Slot0Field& c) const { s.slot0 = c.previous; }
        void operator()(C::TicksEntry& c) const { restore_entry(s.ticks.map, c.tick, std::move(c.previous)); }
        void operator()(C::TickBitmapEntry& c) const {
            restore_entry(s.tick_bitmap.map, c.word_position, std::move(c.previous));
        }
        void operator()(C::ObservationsEntry& c) const {
            restore_entry(s.observations.map, c.index, std::move(c.previous));
        }
        void operator()(C::PositionsOwnerAdded& c) const { s.positions.map.erase(c.owner); }
        void operator()(C::PositionsEntry& c) const {
            auto owner = s.positions.map.find(c.owner);
            OMBRELIX_CHECK(owner != s.positions.map.end(), "reverted position's owner is missing");
            restore_entry(owner->second, c.range, std::move(c.previous));
        }
    };
    std::visit(Undo{*this}, change.kind);
}

void UniswapV3StateRef::set_liquidity(const U128& value) {
    recorder_.record({UniswapV3StateChange::Liquidity{state_.liquidity}});
    state_.liquidity = value;
}

void UniswapV3StateRef::set_fee_growth_global_x128(const core::Pair<U256>& value) {
    recorder_.record({UniswapV3StateChange::FeeGrowthGlobal{state_.fee_growth_global_x128}});
    state_.fee_growth_global_x128 = value;
}

void UniswapV3StateRef::set_protocol_fees(const core::Pair<U128>& value) {
    recorder_.record({UniswapV3StateChange::ProtocolFees{state_.protocol_fees}});
    state_.protocol_fees = value;
}

void UniswapV3StateRef::set_slot0(const Slot0& value) {
    recorder_.record({UniswapV3StateChange::Slot0Field{state_.slot0}});
    state_.slot0 = value;
}

}  // namespace ombrelix::uniswap_v3
