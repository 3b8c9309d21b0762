#pragma once
// What the built-in generators' requests have in common: the protocol they address, the source that makes
// them and, when given, their place in the block and the account they run for. `raw_action_request` makes
// one request of a pool action from it.
#include <optional>

#include "ombrelix/core/eth_addr.hpp"
#include "ombrelix/core/identifier_or_addr.hpp"
#include "ombrelix/core/shared_str.hpp"
#include "ombrelix/simulator/tx_request.hpp"
#include "ombrelix/uniswap_v3/actions/raw_uniswap_v3_action.hpp"

namespace ombrelix::generators {

struct TxRequestTemplate {
    core::IdentifierOrAddr protocol;
    core::SharedStr source;
    std::optional<double> order;
    std::optional<core::EthAddr> sender;
};

// The request of `action` (its payload, a RawUniswapV3Action): the template's protocol and source (shared,
// not copied), its order or 0, its sender or the fixed address of the source's name.
simulator::TxRequest raw_action_request(const TxRequestTemplate& request, uniswap_v3::RawUniswapV3Action action);

}  // namespace ombrelix::generators
