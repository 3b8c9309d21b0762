/*
 * Turns the configured actors into the run's transaction generators. Every ActorConfig is first
 * converted to an ActorSpec. For each spec, a wallet is built into the shared state. Its timed and
 * continuous events then become ActorEvents whose actions hold ready transaction requests, and an
 * EventBasedTxGenerator is made when there is any event. All built actors go into one
 * CoreObservables, placed ahead of the event generators.
 */
#include "ombrelix/config/configured_actors.hpp"

#include <variant>

#include "ombrelix/base/overloaded.hpp"
#include "ombrelix/config/conversions.hpp"
#include "ombrelix/config/event_based_tx_generator.hpp"
#include "ombrelix/record/record.hpp"
#include "ombrelix/simulator/core_observables.hpp"
#include "ombrelix/simulator/event_action_request.hpp"

namespace ombrelix::config {
namespace {

// A block-number event starts at its own block. A timestamp event starts at the block that
// block_at_or_first gives for its time.
template <class Body>
std::uint64_t first_block(const EventOf<Body>& event, const simulator::SimulationTime& time) {
    return std::visit(Overloaded{[](const BlockNumberEvent<Body>& e) { return e.block_number.value; },
                                 [&](const TimestampEvent<Body>& e) { return time.block_at_or_first(e.timestamp); }},
                      event);
}

Result<std::vector<ActorAction>, Error> actor_actions(const core::Identifier& actor, const core::SharedStr& event,
                                                      const std::vector<Action>& actions, const core::EthAddr& wallet) {
    std::vector<ActorAction> out;
    out.reserve(actions.size());
    for (const Action& action : actions) {
        // The call payload is first turned into a generic value. A failure there becomes "Generic
        // request payload could not be parsed", with the reader's text as detail.
        auto call = record::to_value(action.call);
        if (!call.ok()) return err(Error("Generic request payload could not be parsed", {call.error().text()}));
        // The request is tied to the actor, the event name and the wallet. Its failure ends the
        // whole list.
        simulator::TxRequest request = OMBRELIX_TRY(simulator::event_action_request(
            actor.text(), event.view(), action.protocol_id, *call, action.action_name, wallet));
        std::optional<expr::ConditionCell> condition;
        // The condition text is copied into a ConditionCell; an action without a condition keeps
        // nullopt.
        if (action.condition) condition.emplace(std::string(action.condition->text.view()));
        out.emplace_back(action.action_name, std::move(condition), std::move(request));
    }
    return out;
}

Result<std::vector<ActorEvent>, Error> actor_events(const ActorSpec& actor, const core::EthAddr& wallet,
                                                    const simulator::SimulationTime& time) {
    std::vector<ActorEvent> events;
    for (const TimedEvent& timed : actor.strategy.timed_events) {
        const Timed& body = timed.body();
        // Actions first: an early return from inside the braces would leak the members built before it.
        auto actions = OMBRELIX_TRY(actor_actions(actor.name, body.name, body.actions, wallet));
        // Timed events carry no frequency and continuous ones carry theirs. All timed events are
        // placed before all continuous ones.
        events.push_back(ActorEvent{body.name, first_block(timed, time), std::nullopt, std::move(actions), {}});
    }
    for (const ContinuousEvent& continuous : actor.strategy.continuous_events) {
        const Continuous& body = continuous.body();
        auto actions = OMBRELIX_TRY(actor_actions(actor.name, body.name, body.actions, wallet));
        events.push_back(
            ActorEvent{body.name, first_block(continuous, time), body.frequency.value, std::move(actions), {}});
    }
    return events;
}

simulator::ActorBuilderRecord builder_record(const ActorSpec& actor) {
    simulator::ActorBuilderRecord record = simulator::ActorBuilderRecord::named(actor.name);
    // With insert_or_assign, a later entry for the same token replaces an earlier one.
    for (const auto& [token, amount] : actor.wallet.entries) record.balances.insert_or_assign(token, amount);
    return record;
}

}  // namespace

Result<std::vector<std::unique_ptr<simulator::TxGenerator>>, Error> build_configured_actors(
    const std::vector<ActorConfig>& actors, simulator::SharedStateBuilder& shared_state,
    const simulator::SimulationTime& time, simulator::TokenLookup& tokens) {
    std::vector<std::unique_ptr<simulator::TxGenerator>> generators;
    // No actors gives an empty list, without even a CoreObservables.
    if (actors.empty()) return generators;
    // Every actor is converted before any wallet is built, so a conversion error leaves the shared
    // state untouched.
    const std::vector<ActorSpec> specs = OMBRELIX_TRY(to_actor_specs(actors));
    std::vector<simulator::Actor> built;
    built.reserve(specs.size());
    std::vector<std::unique_ptr<simulator::TxGenerator>> event_generators;
    for (const ActorSpec& spec : specs) {
        simulator::Actor actor = OMBRELIX_TRY(simulator::build_actor(builder_record(spec), shared_state, tokens));
        // The wallet address is read before the actor is moved into `built`.
        const core::EthAddr wallet = actor.wallet();
        built.push_back(std::move(actor));
        std::vector<ActorEvent> events = OMBRELIX_TRY(actor_events(spec, wallet, time));
        // An actor with no events still joins CoreObservables but gets no generator.
        if (events.empty()) continue;
        EventBasedTxGenerator generator =
            OMBRELIX_TRY(EventBasedTxGenerator::create(spec.name, wallet, std::move(events), time.start_block.value));
        event_generators.push_back(std::make_unique<EventBasedTxGenerator>(std::move(generator)));
    }
    // CoreObservables is pushed first so that it precedes every event generator in the result.
    generators.push_back(std::make_unique<simulator::CoreObservables>(std::move(built)));
    for (auto& generator : event_generators) generators.push_back(std::move(generator));
    return generators;
}

}  // namespace ombrelix::config
