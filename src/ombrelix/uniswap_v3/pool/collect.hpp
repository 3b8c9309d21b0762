#pragma once
// Paying out what a position is owed, each amount capped at what is owed.
#include <optional>

#include "ombrelix/core/eth_addr.hpp"
#include "ombrelix/core/pair.hpp"
#include "ombrelix/uniswap_v3/pool/pool_state.hpp"

namespace ombrelix::uniswap_v3 {

// Takes min(requested, owed) of each token out of the position's tokens owed (the write is recorded even
// when both are zero) and returns the amounts. Without such a position nothing changes and there is no
// result.
std::optional<core::Pair<U128>> collect(UniswapV3StateRef state, const core::EthAddr& owner, const TickRange& range,
                                        const core::Pair<U128>& amount_requested);

}  // namespace ombrelix::uniswap_v3
