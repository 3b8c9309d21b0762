/*
 * Pays out what a position is owed. The owner and then the range are looked up through the pool
 * state's recording reference, and each token's payout is subtracted from tokens owed in one
 * recorded modify.
 */
#include "ombrelix/uniswap_v3/pool/collect.hpp"

#include <algorithm>

namespace ombrelix::uniswap_v3 {

std::optional<core::Pair<U128>> collect(UniswapV3StateRef state, const core::EthAddr& owner, const TickRange& range,
                                        const core::Pair<U128>& amount_requested) {
    auto positions = state.positions();
    auto owned = positions.get_mut(owner);
    // A missing owner or range returns before any write is made.
    if (!owned) return std::nullopt;
    auto entry = owned->get_mut(range);
    if (!entry) return std::nullopt;
    const core::Pair<U128>& owed = entry->get().tokens_owed;
    // Because each amount is capped at what is owed, the subtraction below never goes negative.
    // For example, a request of (100, 0) against (40, 7) owed collects (40, 0) and leaves (0, 7).
    const core::Pair<U128> collected{std::min(amount_requested.first, owed.first),
                                     std::min(amount_requested.second, owed.second)};
    entry->modify([&](Position& position) {
        position.tokens_owed.first -= collected.first;
        position.tokens_owed.second -= collected.second;
    });
    return collected;
}

}  // namespace ombrelix::uniswap_v3
