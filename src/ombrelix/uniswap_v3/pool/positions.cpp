/*
 * Looks up one position in the two-level map, by owner and then by tick range, and returns nullptr
 * when either level lacks the key.
 */
#include "ombrelix/uniswap_v3/pool/positions.hpp"

namespace ombrelix::uniswap_v3 {

const Position* Positions::find_position(const core::EthAddr& owner, const TickRange& range) const {
    auto outer = find(owner);
    if (outer == end()) return nullptr;
    auto inner = outer->second.find(range);
    return inner == outer->second.end() ? nullptr : &inner->second;
}

}  // namespace ombrelix::uniswap_v3
