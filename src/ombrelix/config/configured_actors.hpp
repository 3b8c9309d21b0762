#pragma once
// The actors of a configuration as a run holds them: each actor's wallet in the address book, one
// CoreObservables holding every actor, and an EventBasedTxGenerator for each actor whose strategy has events.
#include <memory>
#include <vector>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/config/actor_config.hpp"
#include "ombrelix/simulator/simulation_time.hpp"
#include "ombrelix/simulator/simulator_builder.hpp"
#include "ombrelix/simulator/token_lookup.hpp"

namespace ombrelix::config {

// [CoreObservables of every actor in order, then the event generators in actor order]; nothing for no
// actors. Wallets take their token metadata through `tokens`; an event at a time takes the block at that
// time (the first block when the time has none). The first failure ends it; the wallets already created
// stay in the address book.
Result<std::vector<std::unique_ptr<simulator::TxGenerator>>, Error> build_configured_actors(
    const std::vector<ActorConfig>& actors, simulator::SharedStateBuilder& shared_state,
    const simulator::SimulationTime& time, simulator::TokenLookup& tokens);

}  // namespace ombrelix::config
