#pragma once
// The pool's positions: owner address, then tick range, to position. Changed through
// core::RevertibleRef<Positions> (entry_nested creates an owner's map and a position on first use). Both levels
// hold their entries in the order of their keys (addresses by their bytes, ranges by lower then upper tick),
// whatever the order the positions were opened or read in.
#include "ombrelix/core/eth_addr.hpp"
#include "ombrelix/core/revertible_ordered_map.hpp"
#include "ombrelix/uniswap_v3/pool/position.hpp"

namespace ombrelix::uniswap_v3 {

using PositionsByRange = core::RevertibleOrderedMap<TickRange, Position>;

class Positions : public core::RevertibleOrderedMap<core::EthAddr, PositionsByRange> {
public:
    using RevertibleOrderedMap::RevertibleOrderedMap;

    std::string debug_text() const;
    // The position, or nullptr when the owner holds none over that range.
    const Position* find_position(const core::EthAddr& owner, const TickRange& range) const;
};

}  // namespace ombrelix::uniswap_v3

template <>
class ombrelix::core::RevertibleRef<ombrelix::uniswap_v3::Positions>
    : public ombrelix::core::RevertibleMapRef<ombrelix::uniswap_v3::Positions> {
public:
    using RevertibleMapRef::RevertibleMapRef;
};
