/*
 * Connects the simulator's token lookup to the data layer. It takes the process-wide data-library
 * client and runs the cached token query on Ethereum by symbol. That query runs on the simulator
 * runtime, blocking the calling thread until it is done. Only the symbol and decimals of the
 * returned row are passed back to the simulator.
 */
#include "ombrelix/data/wallet_token_lookup.hpp"

#include "ombrelix/data/dalvorin_client.hpp"
#include "ombrelix/data/engine_queries/token_queries.hpp"
#include "ombrelix/util/process_runtimes.hpp"

namespace ombrelix::data {

Result<OptionalTokenInfo, simulator::SimulatorError> wallet_fetch_token_info(const core::TokenSymbol& symbol,
                                                                             std::stop_token stop) {
    auto client = dalvorin_client();
    // A client failure keeps only its message, wrapped as a Generic simulator error, and no query
    // is run.
    if (!client.ok()) return err(simulator::SimulatorError::generic(Error(client.error().message())));
    return engine_queries::token_info(**client, Blockchain::Ethereum, TokenDescriptor(symbol), std::move(stop));
}

// Only the runtime's build result matters here; the runtime itself is discarded.
Result<void, Error> WalletTokenLookup::runtime() {
    OMBRELIX_TRY(util::simulator_runtime());
    return {};
}

Result<std::optional<simulator::TokenLookupInfo>, Error> WalletTokenLookup::find(const core::TokenSymbol& symbol) {
    const auto runtime = OMBRELIX_TRY(util::simulator_runtime());
    // The lambda captures `symbol` by reference, which holds because block_on returns only after
    // the lookup has finished.
    auto found = runtime->block_on([&](std::stop_token stop) { return wallet_fetch_token_info(symbol, stop); });
    if (!found.ok()) return err(std::move(found).error().into_error());
    if (!found->has_value()) return std::optional<simulator::TokenLookupInfo>{};
    const TokenInfo& info = **found;
    // The symbol comes from the table row, not from the request.
    return std::optional<simulator::TokenLookupInfo>{simulator::TokenLookupInfo{info.symbol, info.decimals}};
}

}  // namespace ombrelix::data
