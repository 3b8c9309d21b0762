/*
 * fetch_pool lists the pools of a pair's two tokens, takes the one with the most value locked, and
 * converts its two symbols. It then confirms the pool with the pool-info query and assembles a
 * HistoricalPoolInfo in the pool's own token order. Every query error passes through
 * as_engine_result before it propagates. DalvorinPoolLookup::find_pool builds the runtime and
 * client and runs fetch_pool to completion on that runtime.
 */
#include "ombrelix/data/historical_pool_lookup.hpp"

#include <string>
#include <utility>

#include "ombrelix/data/engine_queries/engine_result.hpp"
#include "ombrelix/data/queries/pool_with_most_value_locked.hpp"
#include "ombrelix/data/queries/uniswap_v3_pool_info.hpp"
#include "ombrelix/data/queries/uniswap_v3_token_pair_pools.hpp"
#include "ombrelix/util/process_runtimes.hpp"

namespace ombrelix::data {
namespace {

using simulator::SimulatorError;
using simulator::SpotOracleError;

// Wraps a spot-oracle error as the Spot variant of SimulatorError.
SimulatorError spot_error(SpotOracleError error) { return SimulatorError(SimulatorError::Spot{std::move(error)}); }

// A row's symbol as a token symbol.
Result<core::TokenSymbol, SimulatorError> symbol_of(const std::optional<std::string>& symbol,
                                                    const core::EthAddr& pool) {
    // An absent symbol is blamed on the pool's address, not on the token's.
    if (!symbol) return err(spot_error(SpotOracleError::MissingAsset{simulator::Asset{pool}}));
    auto created = core::TokenSymbol::create(*symbol);
    if (!created.ok()) return err(SimulatorError(SimulatorError::UnvalidatedField{std::move(created).error()}));
    return std::move(created).value();
}

}  // namespace

Result<simulator::HistoricalPoolInfo, SimulatorError> fetch_pool(const DalvorinClient& client,
                                                                 const core::TokenSymbolPair& pair,
                                                                 std::stop_token stop) {
    // Built once and returned both when no pool is chosen and when the pool-info query finds
    // nothing.
    const SimulatorError no_source = spot_error(SpotOracleError::NoDataSourceForThisPair{pair});
    TokenPairPoolsList rows = OMBRELIX_TRY(engine_queries::as_engine_result(queries::uniswap_v3_token_pair_pools(
        client, TokenDescriptor(pair.base()), TokenDescriptor(pair.quote()), stop)));
    // Consumes the rows; an empty result means no pool qualified.
    const auto chosen = pool_with_most_value_locked(std::move(rows), pair.text());
    if (!chosen) return err(no_source);
    // token0 is validated before token1, so only the first bad symbol is reported.
    core::TokenSymbol token0 = OMBRELIX_TRY(symbol_of(chosen->token0_symbol, chosen->pool_address));
    core::TokenSymbol token1 = OMBRELIX_TRY(symbol_of(chosen->token1_symbol, chosen->pool_address));
    const simulator::Asset pool{chosen->pool_address};
    const OptionalPoolInfo table_entry =
        OMBRELIX_TRY(engine_queries::as_engine_result(queries::uniswap_v3_pool_info(client, pool, std::move(stop))));
    if (!table_entry) return err(no_source);
    // For example, pair WETH/USDC with pool token0 USDC and token1 WETH gives reversed = true; any
    // mismatch of either side counts.
    const bool reversed = !(token0.text() == pair.base().text() && token1.text() == pair.quote().text());
    // The pair is rebuilt in the pool's order; if `of` refuses it, its error text becomes a
    // Generic error.
    auto tokens = core::TokenSymbolPair::of(std::move(token0), std::move(token1));
    if (!tokens.ok()) return err(SimulatorError::generic(tokens.error().text()));
    // Addresses follow the same pool order as the tokens, and the calibration is MaxTvl for every
    // pool found here.
    return simulator::HistoricalPoolInfo{std::move(tokens).value(),
                                         {chosen->token0_address, chosen->token1_address},
                                         {0, 0},
                                         pool,
                                         table_entry->fee_tier,
                                         chosen->total_value_locked_usd,
                                         simulator::PoolCalibrationParam::MaxTvl,
                                         reversed};
}

Result<std::optional<simulator::HistoricalPoolInfo>, SimulatorError> DalvorinPoolLookup::find_pool(
    const core::TokenSymbolPair& pair) const {
    auto runtime = util::simulator_runtime();
    if (!runtime.ok()) return err(SimulatorError::generic(runtime.error().message()));
    auto client = dalvorin_client();
    if (!client.ok()) return err(SimulatorError::generic(client.error().message()));
    // The lambda captures client and pair by reference, which stay valid because block_on blocks
    // until fetch_pool returns.
    auto pool = (*runtime)->block_on([&](std::stop_token stop) { return fetch_pool(**client, pair, stop); });
    if (!pool.ok()) return err(std::move(pool).error());
    // A successful lookup always holds a pool; this function never returns an empty optional.
    return std::optional(std::move(pool).value());
}

}  // namespace ombrelix::data
