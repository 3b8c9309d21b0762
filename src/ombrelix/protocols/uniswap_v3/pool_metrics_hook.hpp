#pragma once
// The pool's side of its metrics collector: what each action hands the collector that the pool state
// carries. The collector is written only through the pool state's reference, so that a failed transaction
// undoes it with the pool (the updates themselves: uniswap_v3/metrics/collector_updates.hpp).
#include <cstdint>
#include <optional>
#include <vector>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/core/eth_addr.hpp"
#include "ombrelix/core/pair.hpp"
#include "ombrelix/core/shared_str.hpp"
#include "ombrelix/simulator/simulation_clock.hpp"
#include "ombrelix/simulator/simulation_time.hpp"
#include "ombrelix/simulator/spot/spot_oracle.hpp"
#include "ombrelix/uniswap_v3/metrics/collector_updates.hpp"
#include "ombrelix/uniswap_v3/metrics/swap_fee_tally.hpp"
#include "ombrelix/uniswap_v3/pool/modify_position.hpp"
#include "ombrelix/uniswap_v3/pool/pool_state.hpp"
#include "ombrelix/uniswap_v3/pool/swap.hpp"

namespace ombrelix::protocols {

// Token1's price in the numeraire for the position changes of one transaction: asked of the spot oracle
// when an owned position first needs it, then kept, so that the refreshes after a swap ask once.
class TransactionNumeraire final : public uniswap_v3::NumerairePrice {
public:
    TransactionNumeraire(const simulator::SpotOracle& oracle, const core::TokenSymbol& token1,
                         const simulator::SimulationTime& time, std::uint64_t block)
        : oracle_(oracle), token1_(token1), clock_(time, block) {}

    Result<double, Error> token1_price() const override;

private:
    const simulator::SpotOracle& oracle_;
    const core::TokenSymbol& token1_;
    simulator::SimulationClock clock_;
    mutable std::optional<double> price_;
};

// A tracked position whose fees a swap moved: the swap brings it up to date with a zero-liquidity burn.
struct PositionToRefresh {
    core::EthAddr owner;
    uniswap_v3::TickRange range;

    friend bool operator==(const PositionToRefresh&, const PositionToRefresh&) = default;
};

// After the swap's state transition and before its settlement: the swap's volume and fee in its input
// token (the fee from `fees`, which saw the swap's steps), the new tick, liquidity and price, and the
// loss-versus-rebalancing. Returns the tracked positions with liquidity whose range overlaps the ticks the
// swap moved across. Fails with "Initial amount must be positive" when the input amount is negative, or
// with the fee calculation's error.
Result<std::vector<PositionToRefresh>, Error> after_swap(uniswap_v3::UniswapV3StateRef& state,
                                                         const uniswap_v3::SwapRequest& request,
                                                         const uniswap_v3::SwapOutcome& outcome,
                                                         const uniswap_v3::SwapFeeTally& fees,
                                                         const simulator::SimulationTime& time, std::uint64_t block);

// After a collect paid `collected` out of the position (owner, range): the tracked position's tokens and
// fees owed go down, its collected tokens and fees up. Never fails.
void after_collect(uniswap_v3::UniswapV3StateRef& state, const core::Pair<num::U128>& collected,
                   const core::EthAddr& owner, const uniswap_v3::TickRange& range);

// After a mint (`added`) or a burn, and after each refresh of a swap: the collector's update of the position
// with the action's result, the position as it now stands (none without an owner), the mint's token id (its
// label) and the spot oracle that prices token1 in the numeraire.
Result<void, Error> after_position_change(uniswap_v3::UniswapV3StateRef& state,
                                          const uniswap_v3::PositionActionResult& result, bool added,
                                          const std::optional<uniswap_v3::Position>& position,
                                          const std::optional<core::SharedStr>& token_id,
                                          const simulator::SimulationTime& time, std::uint64_t block,
                                          const core::TokenSymbol& token1, const simulator::SpotOracle& spot_oracle);
// The same with the transaction's numeraire price, shared by the changes of one transaction.
Result<void, Error> after_position_change(uniswap_v3::UniswapV3StateRef& state,
                                          const uniswap_v3::PositionActionResult& result, bool added,
                                          const std::optional<uniswap_v3::Position>& position,
                                          const std::optional<core::SharedStr>& token_id,
                                          const simulator::SimulationTime& time, std::uint64_t block,
                                          const TransactionNumeraire& numeraire);

}  // namespace ombrelix::protocols
