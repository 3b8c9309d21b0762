/*
 * Assembles the simulator's shared state and its actors from builder parts.
 * SharedStateBuilder::create fails if the process runtime cannot be had, but tolerates a missing
 * data-library client. build consumes the builder: it builds the spot oracle first, then moves
 * every part, with the registry, into one SharedState. build_actor fetches metadata for each
 * balance token, makes the wallet and registers it in the address book. add_actor gives each actor
 * its own CoreObservables generator.
 */
#include "ombrelix/simulator/simulator_builder.hpp"

#include "ombrelix/simulator/core_observables.hpp"
#include "ombrelix/simulator/fetch_token_metadata.hpp"
#include "ombrelix/util/process_runtimes.hpp"

namespace ombrelix::simulator {

Result<SharedStateBuilder, Error> SharedStateBuilder::create(SpotOracleBuilder spot_oracle) {
    auto runtime = util::simulator_runtime();
    // A runtime failure ends create, while a client failure in the next step only leaves the
    // client null.
    if (!runtime.ok()) return err(std::move(runtime).error());
    auto client = shared_data_library_client();
    return SharedStateBuilder{std::move(spot_oracle), AddressBook{}, std::move(*runtime),
                              ProtocolStates{},       Protocols{},   client.ok() ? std::move(*client) : nullptr};
}

Result<SharedState, Error> SharedStateBuilder::build(fields::SimulatorRegistry registry) && {
    auto oracle = spot_oracle.build();
    // Only the oracle error's text is carried over, so the original error value is not kept as a
    // source.
    if (!oracle.ok()) return err(Error(oracle.error().text()));
    return SharedState(SharedState::Parts{
        .address_book = std::move(address_book),
        .protocol_states = std::move(protocol_states),
        .protocols = std::move(protocols),
        .runtime = std::move(runtime),
        .dalvorin_client = std::move(dalvorin_client),
        .registry = std::move(registry),
        .spot_oracle = std::move(*oracle),
    });
}

Result<Actor, Error> build_actor(ActorBuilderRecord builder, SharedStateBuilder& shared_state, TokenLookup& tokens) {
    std::unordered_map<core::TokenSymbol, num::Decimal> holdings;
    std::unordered_map<core::TokenSymbol, TokenMetadata> metadata;
    for (auto& [token, amount] : builder.balances) {
        // The first token whose metadata cannot be fetched returns early, before any wallet is
        // registered.
        metadata.emplace(token, OMBRELIX_TRY(fetch_token_metadata(token, tokens)));
        // A balance given without an amount becomes a default-constructed Decimal.
        holdings.emplace(token, amount.value_or(num::Decimal()));
    }
    Wallet wallet = Wallet::from_holdings(std::move(holdings), std::move(metadata), {}, builder.name);
    // Wallet creation can fail and returns early, so the actor is built only once its wallet is in
    // the address book.
    const core::EthAddr address =
        OMBRELIX_TRY(shared_state.address_book.create_wallet(builder.name, std::move(wallet)));
    return Actor(std::move(builder.name), address, std::move(builder.required_metrics));
}

Result<ActorHandle, Error> SimulatorBuilder::add_actor(ActorBuilderRecord actor, TokenLookup& tokens) {
    Actor built = OMBRELIX_TRY(build_actor(std::move(actor), shared_state, tokens));
    // The handle is taken before `built` is moved into the vector below.
    ActorHandle handle = built.handle();
    std::vector<Actor> alone;
    alone.push_back(std::move(built));
    generators.push_back(std::make_unique<CoreObservables>(std::move(alone)));
    return handle;
}

}  // namespace ombrelix::simulator
