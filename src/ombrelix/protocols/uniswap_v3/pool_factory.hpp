#pragma once
// The native pool factory: pools built from market values (custom) or from the state of a real pool
// (historical), and for back-tests the generators that replay the real pools' recorded calls.
#include <cstdint>
#include <memory>
#include <vector>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/core/identifier_or_addr.hpp"
#include "ombrelix/core/pair.hpp"
#include "ombrelix/core/token_symbol.hpp"
#include "ombrelix/protocols/uniswap_v3/pool_assembly.hpp"
#include "ombrelix/protocols/uniswap_v3/pool_factory_config.hpp"
#include "ombrelix/protocols/uniswap_v3/uniswap_v3.hpp"
#include "ombrelix/protocols/uniswap_v3/uniswap_v3_native.hpp"
#include "ombrelix/simulator/simulation_time.hpp"
#include "ombrelix/simulator/spot/spot_oracle_builder.hpp"
#include "ombrelix/simulator/token_lookup.hpp"
#include "ombrelix/simulator/tx_generator.hpp"

namespace ombrelix::protocols {

// The token's information, found through `lookup` (the data library's token query on the simulator's
// runtime): the runtime's or the query's error, or "Token <symbol> not found" when nobody knows it.
Result<simulator::TokenLookupInfo, Error> lookup_token(const core::TokenSymbol& symbol, simulator::TokenLookup& lookup);

// The decimals of a custom pool's tokens: as given when both are, else both looked up, token0 first (a
// single given value is then not used).
Result<core::Pair<std::uint8_t>, Error> custom_pool_decimals(const UniswapV3CustomState& custom,
                                                             simulator::TokenLookup& lookup);

// A custom pool at `spot_price` (token0 in token1 at the block before the run): its initial balance as a
// raw liquidity L spread over the whole tick range (two initialized ticks at ±887272), a tick spacing of 1
// whatever the fee, and the price of the tick at or below the spot price. Refuses a raw liquidity that is
// NaN or negative ("Invalid initial liquidity: <value>"), of 2^127 or more ("liquidity overflow") or above
// what one tick may hold ("LO"), a tick beyond ±887272 ("T"), and a fee that does not fit 24 bits ("Value
// is too large for Uint<24>") or that no pool runs with ("Invalid pool: ...").
Result<UniswapV3, Error> custom_pool(const core::IdentifierOrAddr& name, const UniswapV3CustomState& custom,
                                     const core::Pair<std::uint8_t>& decimals, double spot_price,
                                     const simulator::SimulationTime& time);

// What the factory builds: its pools as the protocols they are, and for back-tests one replay generator per
// pool, in order.
struct BuiltPools {
    std::vector<std::unique_ptr<UniswapV3Native>> protocols;
    std::vector<std::unique_ptr<simulator::TxGenerator>> generators;
};

// What the shared-state builder lends the factory: its spot-oracle builder (copied for each pool, never
// changed), token lookups on its runtime, and the history of real pools over its data-library client (null
// without a client: historical pools then fail with "Dalvorin client is unavailable").
struct PoolFactorySources {
    const simulator::SpotOracleBuilder& spot_oracle;
    simulator::TokenLookup& tokens;
    PoolHistory* history = nullptr;
};

// The price of token0 in token1 at the block before the run's start (0 for a start at 0), read from an
// oracle built from `spot_oracle` and brought to that block: the pair's own source or its reverse. The
// oracle's errors as "Spot error: ...".
Result<double, Error> spot_price_before_start(const simulator::SpotOracleBuilder& spot_oracle,
                                              const core::Pair<core::TokenSymbol>& tokens,
                                              const simulator::SimulationTime& time);

// A custom pool: its decimals (custom_pool_decimals), the spot price before the start, then custom_pool.
Result<UniswapV3, Error> build_pool_state(const core::IdentifierOrAddr& name, const UniswapV3CustomState& custom,
                                          const simulator::SimulationTime& time, PoolFactorySources& sources);

// One pool under `name`: a custom start gives the pool alone; a historical one loads the real pool at the
// block before the start and adds its replay generator "backtest_<name>" (when the generator fails, its error
// and nothing built). A custom start without both decimals is warned of (util::warn_user: its tokens are
// looked up through the data service) before anything is built; so are those of create_from_config.
Result<BuiltPools, Error> create_pool(const core::IdentifierOrAddr& name, const simulator::SimulationTime& time,
                                      PoolFactorySources& sources, const InitialState& initial_state);

// The pools of a configuration, in its order; the first error ends it with nothing built. A back-test gives
// each real pool with its replay generator (the two lists pair up by position); a simulation gives its
// custom pools, then its historical ones, and no generators.
Result<BuiltPools, Error> create_from_config(const simulator::SimulationTime& time, PoolFactorySources& sources,
                                             const UniswapV3FactoryConfig& config);

}  // namespace ombrelix::protocols
