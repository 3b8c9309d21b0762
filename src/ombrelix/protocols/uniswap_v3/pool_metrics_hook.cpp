#include "ombrelix/protocols/uniswap_v3/pool_metrics_hook.hpp"

namespace ombrelix::protocols {

Result<std::vector<PositionToRefresh>, Error> after_swap(uniswap_v3::UniswapV3StateRef&, const uniswap_v3::SwapRequest&,
                                                         const uniswap_v3::SwapOutcome&,
                                                         const simulator::SimulationTime&, std::uint64_t) {
    return std::vector<PositionToRefresh>{};
}

void after_collect(uniswap_v3::UniswapV3StateRef&, const core::Pair<num::U128>&, const core::EthAddr&,
                   const uniswap_v3::TickRange&) {}

Result<void, Error> after_position_change(uniswap_v3::UniswapV3StateRef&, const uniswap_v3::PositionActionResult&,
                                          const std::optional<uniswap_v3::Position>&,
                                          const std::optional<core::SharedStr>&, const simulator::SimulationTime&,
                                          std::uint64_t, const simulator::SpotOracle&) {
    return {};
}

}  // namespace ombrelix::protocols
