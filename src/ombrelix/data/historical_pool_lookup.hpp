#pragma once
// The historical pool of a token pair for its spot source: of the pools that the token-pair query lists
// for the pair's two symbols, the one with the most value locked (the fee-tier rule when none is known),
// confirmed in the embedded pool table. Both queries go through the call cache.
#include <optional>
#include <stop_token>

#include "ombrelix/base/result.hpp"
#include "ombrelix/core/token_symbol_pair.hpp"
#include "ombrelix/data/dalvorin_client.hpp"
#include "ombrelix/simulator/simulator_error.hpp"
#include "ombrelix/simulator/spot/spot_data_source.hpp"
#include "ombrelix/simulator/spot/spot_pool_lookup.hpp"

namespace ombrelix::data {

// The pool, in its own token order (`reversed` when that is not the pair's: symbols compared byte for
// byte), with the table's fee tier and decimals 0 and 0. Failures: a query's as Generic; no pool, or a
// pool the table lacks: Spot(NoDataSourceForThisPair) with the pair; a pool without a symbol:
// Spot(MissingAsset) with its address; a symbol that is no token symbol: UnvalidatedField.
Result<simulator::HistoricalPoolInfo, simulator::SimulatorError> fetch_pool(const DalvorinClient& client,
                                                                            const core::TokenSymbolPair& pair,
                                                                            std::stop_token stop = {});

// The lookup of a run priced from history: `fetch_pool` on the simulator runtime with the process-wide
// client, the caller blocked until it ends. A runtime or client that failed to build fails with its text as
// Generic (the runtime's first).
class DalvorinPoolLookup final : public simulator::SpotPoolLookup {
public:
    Result<std::optional<simulator::HistoricalPoolInfo>, simulator::SimulatorError> find_pool(
        const core::TokenSymbolPair& pair) const override;
};

}  // namespace ombrelix::data
