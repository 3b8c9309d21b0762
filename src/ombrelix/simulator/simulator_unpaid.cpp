// Requests that no wallet paid for. A sender without a wallet is free to act (a pool trades for it, and nobody
// pays or receives): that is how a back-test replays other traders and how the arbitrageur moves the pools. An
// actor's misspelt name in a request made from the name, though, has the same outcome, and would pass without a
// word: a request that succeeded, that its protocol ran for its sender (Protocol::acted_for_sender), whose
// sender has no wallet and whose source is no actor's name nor a generator's walletless source, is noted with
// the failed transactions, each source once until the tally is taken, so that the Python run warns of it.
//
// An action that names its own account to act for (a pool action's `from`) is the user's deliberate choice, and
// a Python protocol decides for itself whom a request concerns: neither is noted. The lookup of the sender's
// wallet is the whole cost of a request whose sender has one; the rest is asked cheapest first.
#include <algorithm>

#include "ombrelix/simulator/simulator.hpp"

namespace ombrelix::simulator {

void Simulator::note_if_unpaid(const TxRequest& request) {
    if (parts_.shared_state.address_book().wallet(request.sender) != nullptr) return;
    UnpaidSources& unpaid = failed_transactions_.unpaid;
    if (unpaid.contains(request.source)) return;
    std::optional<std::vector<core::SharedStr>>& walletless = scratch_->walletless_sources;
    if (!walletless) {
        walletless.emplace();
        for (const auto& generator : parts_.generators) {
            if (auto source = generator->walletless_source()) walletless->push_back(std::move(*source));
        }
    }
    if (std::ranges::find(*walletless, request.source) != walletless->end()) return;
    const SharedStateRef& shared = parts_.shared_state.as_ref();
    if (shared.registry.find_actor(request.source.view()).ok()) return;
    const auto protocol = shared.protocols.find(request.protocol);
    if (protocol == shared.protocols.end() || !protocol->second->acted_for_sender(request)) return;
    unpaid.add({request.source, request.protocol, request.sender});
}

}  // namespace ombrelix::simulator
