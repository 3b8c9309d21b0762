#include "ombrelix/uniswap_v3/pool/positions.hpp"

#include "ombrelix/core/internal_fault.hpp"

namespace ombrelix::uniswap_v3 {

const Position* Positions::find(const core::EthAddr& owner, const TickRange& range) const {
    auto outer = map.find(owner);
    if (outer == map.end()) return nullptr;
    auto inner = outer->second.find(range);
    return inner == outer->second.end() ? nullptr : &inner->second;
}

const Position& PositionsRef::entry_or_default(const core::EthAddr& owner, const TickRange& range) {
    auto [outer, owner_added] = positions_.map.try_emplace(owner);
    if (owner_added) recorder_.record({UniswapV3StateChange::PositionsOwnerAdded{owner}});
    auto [inner, position_added] = outer->second.try_emplace(range);
    if (position_added) recorder_.record({UniswapV3StateChange::PositionsEntry{owner, range, std::nullopt}});
    return inner->second;
}

void PositionsRef::set(const core::EthAddr& owner, const TickRange& range, const Position& value) {
    auto outer = positions_.map.find(owner);
    OMBRELIX_CHECK(outer != positions_.map.end(), "position to set is missing");
    auto inner = outer->second.find(range);
    OMBRELIX_CHECK(inner != outer->second.end(), "position to set is missing");
    UniswapV3StateChange::PositionsEntry change{owner, range, inner->second};
    inner->second = value;
    recorder_.record({std::move(change)});
}

}  // namespace ombrelix::uniswap_v3
