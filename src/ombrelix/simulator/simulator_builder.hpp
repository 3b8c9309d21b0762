#pragma once
// What a simulator is built from: the simulation time, the shared state's parts (spot-oracle builder,
// wallets, protocols), the generators with the actors' core generators, the per-protocol cost and fee
// models and the observation settings. Simulator::setup consumes it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/core/identifier.hpp"
#include "ombrelix/core/token_symbol.hpp"
#include "ombrelix/num/decimal.hpp"
#include "ombrelix/simulator/actor.hpp"
#include "ombrelix/simulator/cost_models.hpp"
#include "ombrelix/simulator/shared_state.hpp"
#include "ombrelix/simulator/spot/spot_oracle_builder.hpp"
#include "ombrelix/simulator/token_lookup.hpp"

namespace ombrelix::simulator {

struct SharedStateBuilder {
    SpotOracleBuilder spot_oracle;
    AddressBook address_book;
    std::shared_ptr<util::AsyncRuntime> runtime;
    ProtocolStates protocol_states;
    Protocols protocols;
    std::shared_ptr<DataLibraryClient> dalvorin_client;  // may be absent

    // The process's simulator runtime (its build failure fails this) and data-library client (absent when it
    // cannot be had), nothing else yet.
    static Result<SharedStateBuilder, Error> create(SpotOracleBuilder spot_oracle);

    // The spot oracle built, then the shared state of every part with `registry`.
    Result<SharedState, Error> build(fields::SimulatorRegistry registry) &&;
};

// An actor as its user describes it: a name, whole-token balances, the metrics it requires (texts kept as
// given, duplicates too; they are read when the simulator is set up).
struct ActorBuilderRecord {
    core::Identifier name;
    std::unordered_map<core::TokenSymbol, std::optional<num::Decimal>> balances;
    std::vector<std::string> required_metrics;

    // No balances, no metrics.
    static ActorBuilderRecord named(core::Identifier name) { return {std::move(name), {}, {}}; }
    // The record with `metric` appended.
    ActorBuilderRecord require_metric(std::string metric) && {
        required_metrics.push_back(std::move(metric));
        return std::move(*this);
    }
    // The record with the balance of `token` set to `amount` (an earlier one replaced).
    ActorBuilderRecord with_balance(core::TokenSymbol token, num::Decimal amount) && {
        balances.insert_or_assign(std::move(token), amount);
        return std::move(*this);
    }
};

// What a deferred step of a builder adds: protocols and generators, appended in order.
struct DeferredParts {
    std::vector<std::unique_ptr<Protocol>> protocols;
    std::vector<std::unique_ptr<TxGenerator>> generators;
};
// Work left for the build, when the builder's time and shared-state builder are final (a configuration's
// protocol factories and actors).
using DeferredStep = std::function<Result<DeferredParts, Error>(const SimulationTime&, SharedStateBuilder&)>;

struct SimulatorBuilder {
    SimulationTime time;
    SharedStateBuilder shared_state;
    std::optional<std::uint64_t> rng_seed;
    std::vector<std::unique_ptr<Protocol>> protocols;
    TxGenerators generators;
    bool collect_all_observables = true;
    ExecutionCostModels execution_cost_models;
    FeeModels fee_models;
    std::uint64_t observe_all_interval = 100;
    // Run first when the simulator is set up: the protocol steps, then the actor steps, each in order.
    std::vector<DeferredStep> protocol_steps;
    std::vector<DeferredStep> actor_steps;

    SimulatorBuilder(SimulationTime time, SharedStateBuilder shared_state)
        : time(std::move(time)), shared_state(std::move(shared_state)) {}

    void add_protocol(std::unique_ptr<Protocol> protocol) { protocols.push_back(std::move(protocol)); }
    void add_tx_generator(std::unique_ptr<TxGenerator> generator) { generators.push_back(std::move(generator)); }
    // A later model for the same protocol replaces the earlier one.
    void set_execution_cost(const core::IdentifierOrAddr& protocol, ExecutionCostModel model) {
        execution_cost_models.insert_or_assign(protocol, std::move(model));
    }
    void set_fee_model(const core::IdentifierOrAddr& protocol, std::unique_ptr<FeeModel> model) {
        fee_models.insert_or_assign(protocol, std::move(model));
    }
    void add_protocol_with_cost_model(std::unique_ptr<Protocol> protocol, ExecutionCostModel model) {
        set_execution_cost(protocol->id(), std::move(model));
        add_protocol(std::move(protocol));
    }

    // Builds the actor (its wallet in the address book, its token metadata through `tokens`) and appends a
    // CoreObservables holding it alone. The handle submits requests to it. On failure nothing is added.
    Result<ActorHandle, Error> add_actor(ActorBuilderRecord actor, TokenLookup& tokens);
};

// The actor of `builder`: metadata of every token of its balances, its wallet created under its name.
Result<Actor, Error> build_actor(ActorBuilderRecord builder, SharedStateBuilder& shared_state, TokenLookup& tokens);

}  // namespace ombrelix::simulator
