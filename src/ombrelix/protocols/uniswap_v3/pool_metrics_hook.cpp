/*
 * Connects pool events to the metric collectors. After a swap it computes the fee, checks the
 * input amount, hands both to collector_on_swap and turns the positions it moved into a refresh
 * list. Collects are forwarded as they are. Position changes get a SimulationClock and a
 * TransactionNumeraire, which fetches token1's spot price on first use and caches it for later
 * calls.
 */
#include "ombrelix/protocols/uniswap_v3/pool_metrics_hook.hpp"

#include "ombrelix/protocols/uniswap_v3/pool_error_value.hpp"
#include "ombrelix/simulator/simulation_clock.hpp"
#include "ombrelix/uniswap_v3/metrics/collector_updates.hpp"

namespace ombrelix::protocols {
// price_ is filled only on success, so a failed oracle query is not cached and a later call
// retries it.
Result<double, Error> TransactionNumeraire::token1_price() const {
    if (price_) return *price_;
    auto price = oracle_.get_spot_price(token1_, clock_, clock_.current_block());
    if (!price) return err(std::move(price).error().into_error());
    price_ = *price;
    return *price;
}

Result<std::vector<PositionToRefresh>, Error> after_swap(uniswap_v3::UniswapV3StateRef& state,
                                                         const uniswap_v3::SwapRequest& request,
                                                         const uniswap_v3::SwapOutcome& outcome,
                                                         const uniswap_v3::SwapFeeTally& fees,
                                                         const simulator::SimulationTime& time, std::uint64_t block) {
    // The fee uses the request's price limit, or the outcome's limit when the request gave none;
    // fee errors come back as pool errors.
    const num::U256 fee = OMBRELIX_TRY(
        fees.fee(request.amount_specified, request.sqrt_price_limit_x96.value_or(outcome.sqrt_price_limit_x96))
            .map_error(pool_error));
    // The input side is token0 when zero_for_one; a negative input is refused before any collector
    // runs, so bits_unsigned below only ever sees a non-negative value.
    const num::I256& amount_in = request.zero_for_one ? outcome.amount0 : outcome.amount1;
    if (amount_in.is_negative()) return err(Error("Initial amount must be positive"));
    const simulator::SimulationClock clock(time, block);
    const auto moved = OMBRELIX_TRY(uniswap_v3::collector_on_swap(
        state,
        {request.zero_for_one, amount_in.bits_unsigned(), fee, outcome.tick, outcome.liquidity, outcome.sqrt_price_x96},
        clock, block));
    // Each (owner, range) that the collector moved becomes one PositionToRefresh, in the
    // collector's order.
    std::vector<PositionToRefresh> to_refresh;
    to_refresh.reserve(moved.size());
    for (const auto& [owner, range] : moved) to_refresh.push_back({owner, range});
    return to_refresh;
}

void after_collect(uniswap_v3::UniswapV3StateRef& state, const core::Pair<num::U128>& collected,
                   const core::EthAddr& owner, const uniswap_v3::TickRange& range) {
    uniswap_v3::collector_on_collect(state, collected, owner, range);
}

Result<void, Error> after_position_change(uniswap_v3::UniswapV3StateRef& state,
                                          const uniswap_v3::PositionActionResult& result, bool added,
                                          const std::optional<uniswap_v3::Position>& position,
                                          const std::optional<core::SharedStr>& token_id,
                                          const simulator::SimulationTime& time, std::uint64_t block,
                                          const core::TokenSymbol& token1, const simulator::SpotOracle& spot_oracle) {
    // A fresh numeraire is built per call, so its cached token1 price lasts only for this one
    // position change.
    return after_position_change(state, result, added, position, token_id, time, block,
                                 TransactionNumeraire(spot_oracle, token1, time, block));
}

Result<void, Error> after_position_change(uniswap_v3::UniswapV3StateRef& state,
                                          const uniswap_v3::PositionActionResult& result, bool added,
                                          const std::optional<uniswap_v3::Position>& position,
                                          const std::optional<core::SharedStr>& token_id,
                                          const simulator::SimulationTime& time, std::uint64_t block,
                                          const TransactionNumeraire& numeraire) {
    // The clock is pinned to `block`, and both the collector and the numeraire's price query read
    // time through it.
    const simulator::SimulationClock clock(time, block);
    return uniswap_v3::collector_on_position_change(
        state, {result.owner, result.range, result.amount, added, position, token_id}, clock, block, numeraire);
}

}  // namespace ombrelix::protocols
