#include "ombrelix/uniswap_v3/pool/collect.hpp"

#include <algorithm>

namespace ombrelix::uniswap_v3 {

std::optional<core::Pair<U128>> collect(UniswapV3StateRef state, const core::EthAddr& owner, const TickRange& range,
                                        const core::Pair<U128>& amount_requested) {
    const Position* found = state.get().positions.find(owner, range);
    if (found == nullptr) return std::nullopt;
    Position position = *found;
    const core::Pair<U128> collected{std::min(amount_requested.first, position.tokens_owed.first),
                                     std::min(amount_requested.second, position.tokens_owed.second)};
    position.tokens_owed.first -= collected.first;
    position.tokens_owed.second -= collected.second;
    state.positions().set(owner, range, position);
    return collected;
}

}  // namespace ombrelix::uniswap_v3
