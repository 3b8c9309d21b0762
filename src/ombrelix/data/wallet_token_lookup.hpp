#pragma once
// How a wallet learns the decimals of a token it holds: the cached token query by symbol, with the
// process-wide data-library client, run on SIMULATOR_RUNTIME. Every outcome is the wallet's to judge
// (fetch_token_metadata falls back to its defaults on nothing and on an error). Without a client (for
// example "DALVORIN_CONFIG environment variable not set") no query runs: nothing is cached or logged.
#include <optional>
#include <stop_token>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/core/token_symbol.hpp"
#include "ombrelix/data/cache/cache_result_types.hpp"
#include "ombrelix/simulator/simulator_error.hpp"
#include "ombrelix/simulator/token_lookup.hpp"

namespace ombrelix::data {

// The token's row (from the table or the cache), nothing when the table lacks it, or a Generic error
// carrying the client's build failure or the query's error.
Result<OptionalTokenInfo, simulator::SimulatorError> wallet_fetch_token_info(const core::TokenSymbol& symbol,
                                                                             std::stop_token stop = {});

// The engine's token lookup over wallet_fetch_token_info; it keeps nothing, so any number may exist.
class WalletTokenLookup final : public simulator::TokenLookup {
public:
    // SIMULATOR_RUNTIME's build: its error when it failed.
    Result<void, Error> runtime() override;
    // Blocks the calling thread (never a runtime worker) until the lookup is done.
    Result<std::optional<simulator::TokenLookupInfo>, Error> find(const core::TokenSymbol& symbol) override;
};

}  // namespace ombrelix::data
