/*
 * Assembles a pool's starting state in sequence. It first looks up the pool's information, then
 * loads slot0 and positions. It then derives the ticks and in-range liquidity from those
 * positions. Any failure returns at once. load_historical_pool runs this on an async runtime and
 * flattens the result into the engine's LoadedPoolData shape.
 */
#include "ombrelix/data/pool_initial_state.hpp"

#include <utility>

#include "ombrelix/data/engine_queries/engine_result.hpp"
#include "ombrelix/data/pool_data.hpp"
#include "ombrelix/data/pool_ticks.hpp"
#include "ombrelix/data/queries/uniswap_v3_pool_info.hpp"

namespace ombrelix::data {
namespace {

// Takes the state by value so that the token symbols and the tick vector can be moved rather than
// copied.
protocols::LoadedPoolData loaded_pool_data(PoolInitialState state) {
    protocols::LoadedPoolData out;
    out.token0 = std::move(state.pool_info.token0_symbol);
    out.token1 = std::move(state.pool_info.token1_symbol);
    out.decimals0 = state.pool_info.token0_decimals;
    out.decimals1 = state.pool_info.token1_decimals;
    out.fee = state.pool_info.fee_tier;
    out.tick_spacing = state.pool_info.tick_spacing;
    out.sqrt_price_x96 = state.sqrt_price_x96;
    out.liquidity = state.liquidity;
    out.tick = state.tick;
    out.ticks = std::move(state.ticks);
    return out;
}

}  // namespace

Result<PoolInitialState, simulator::SimulatorError> load_pool_initial_state(const DalvorinClient& client,
                                                                            std::uint64_t block,
                                                                            const core::EthAddr& pool,
                                                                            std::stop_token stop) {
    const simulator::Asset contract{pool};
    // The pool-info query's own error is converted to an engine error here.
    OptionalPoolInfo info =
        OMBRELIX_TRY(engine_queries::as_engine_result(queries::uniswap_v3_pool_info(client, contract, stop)));
    // An absent pool fails here, before any block-dependent request is made.
    if (!info) return err(simulator::SimulatorError(simulator::SimulatorError::PoolNotFound{contract}));
    const PoolData data = OMBRELIX_TRY(load_pool_data(client, block, pool, std::move(stop)));
    std::vector<protocols::LoadedTick> ticks = OMBRELIX_TRY(ticks_from_positions(data.positions));
    // Uses slot0's tick, so only positions with tick_lower <= tick < tick_upper count toward the
    // liquidity.
    const num::U128 liquidity = OMBRELIX_TRY(liquidity_in_range(data.tick, data.positions));
    return PoolInitialState{std::move(ticks), std::move(*info), data.sqrt_price_x96, liquidity, data.tick};
}

Result<protocols::LoadedPoolData, Error> load_historical_pool(const DalvorinClient& client, util::AsyncRuntime& runtime,
                                                              const core::EthAddr& pool, std::uint64_t block) {
    auto state = runtime.block_on(
        [&](std::stop_token stop) { return load_pool_initial_state(client, block, pool, std::move(stop)); });
    // Only the engine error's general form is kept.
    if (!state) return err(std::move(state).error().into_error());
    return loaded_pool_data(std::move(state).value());
}

}  // namespace ombrelix::data
