/*
 * CoreObservables is the generator with the fixed id "__core__" that stands for the registered
 * actors. It hands out their queued transaction requests, gathers the fields they require, and
 * answers observations of the fields the simulator values itself through core_field_values. Its
 * observation reuses the entries of a previous answer in place and leaves out fields that have no
 * value. It is saved as a record of its actors and read back by read_core_observables.
 */
#include "ombrelix/simulator/core_observables.hpp"

#include <array>

#include "ombrelix/fields/whitelist_field_parser.hpp"
#include "ombrelix/record/codec.hpp"
#include "ombrelix/simulator/core_field_values.hpp"
#include "ombrelix/simulator/shared_state.hpp"
#include "ombrelix/simulator/simulation_clock.hpp"

namespace ombrelix::simulator {

std::string CoreObservables::debug_text() const {
    std::string out = "CoreObservables { actors: [";
    for (std::size_t i = 0; i < actors_.size(); ++i) out += (i == 0 ? "" : ", ") + actors_[i].debug_text();
    return out + "] }";
}

void CoreObservables::write_record(record::Writer& w) const {
    CoreObservablesRecord saved;
    saved.actors.reserve(actors_.size());
    // Each actor is converted by saved_actor; read_core_observables converts back with
    // restored_actor in the same order.
    for (const Actor& actor : actors_) saved.actors.push_back(saved_actor(actor));
    record::Codec<CoreObservablesRecord>::write(w, saved);
}

void CoreObservables::add_queues_with_requests(std::vector<PendingQueue>& queues) const {
    for (const Actor& actor : actors_) actor.add_queues_with_requests(queues);
}

GeneratorId CoreObservables::id() const {
    static const GeneratorId kId("__core__");
    return kId;
}

Result<WithNextBlock<std::vector<TxRequest>>, SimulatorError> CoreObservables::next(const SimulationClock& clock,
                                                                                    SharedState&,
                                                                                    std::span<const TxRequest>,
                                                                                    const Metrics&) {
    WithNextBlock<std::vector<TxRequest>> out;
    for (Actor& actor : actors_) {
        // drain empties each actor's queue, so a request is handed out once. Requests follow actor
        // order, and within an actor its queue's order.
        std::vector<TxRequest> queued = actor.pending_txs()->drain();
        // While the output is still empty the whole vector is moved in rather than appended
        // element by element.
        if (out.now.empty()) {
            out.now = std::move(queued);
        } else {
            for (TxRequest& request : queued) out.now.push_back(std::move(request));
        }
    }
    // With any actor present, the generator asks to run again at the block after the current one.
    if (!actors_.empty()) out.next_block = NextBlock::at(block_after(clock.current_block()));
    return out;
}

Result<std::optional<fields::ObservableRegistration>, Error> CoreObservables::registration() const {
    fields::ObservableRegistration registration;
    // Each actor's name becomes an agent id, in actor order.
    for (const Actor& actor : actors_) registration.agent_ids.emplace_back(actor.name().text());
    return std::optional(std::move(registration));
}

Result<fields::ObservableDescription, Error> CoreObservables::describe(
    const fields::SimulatorRegistry& registry) const {
    fields::ObservableDescription description;
    // These are the three pseudo-protocols the core answers for; create is taken to succeed on
    // these names.
    for (const char* id : {"all", "common", "variables"}) {
        description.protocol_ids.push_back(core::IdentifierOrAddr::create(id).value());
    }
    const std::array<std::string, 2> targets{"*.all.total_fees", "*.all.total_holding"};
    description.aggregation_targets = OMBRELIX_TRY(fields::parse_aggregation_targets(targets, registry));
    // The net_position of each actor on "all" feeds the total_holding target declared just above.
    description.aggregation_outputs.push_back(
        OMBRELIX_TRY(fields::parse_aggregation_mapping("*.all.net_position -> *.all.total_holding", registry)));
    return description;
}

Result<ObservedValues, Error> CoreObservables::observe(
    std::optional<std::span<const fields::SimulationField>> requested, const SimulationTime& time, std::uint64_t block,
    const SharedStateRef& shared) const {
    // Starts from an empty answer, so every value is inserted fresh.
    ObservedValues answer;
    OMBRELIX_TRY(observe_into(requested, time, block, shared, answer));
    return answer;
}

Result<void, Error> CoreObservables::observe_into(std::optional<std::span<const fields::SimulationField>> requested,
                                                  const SimulationTime& time, std::uint64_t block,
                                                  const SharedStateRef& shared, ObservedValues& answer) const {
    // Both parsers are needed for their whitelists; without either one the observation fails
    // before any value is written.
    const auto* actor_parser = shared.registry.find_parser<fields::ActorAnyProtocolFieldParser>();
    if (actor_parser == nullptr) {
        return err(Error("ActorAnyProtocolField can only exist if ActorAnyProtocolFieldParser exists"));
    }
    const auto* common_parser = shared.registry.find_parser<fields::CommonFieldParser>();
    if (common_parser == nullptr) return err(Error("CommonField can only exist if CommonFieldParser exists"));

    const SimulationClock clock(time, block);
    const CoreFieldContext context{common_parser->whitelist(), actor_parser->whitelist(), clock, block,
                                   shared.address_book,        shared.spot_oracle};
    // The values go to the answer's places in turn; a place that holds the same field keeps it.
    std::size_t position = 0;
    // position counts the entries settled so far, and entries from position on are left over from
    // an earlier answer. kept returns the answer's own field at position when it matches, so the
    // field object made earlier is reused.
    const auto kept = [&](const auto& same) -> const fields::SimulationField* {
        return position < answer.size() && same(answer.entry(position).first) ? &answer.entry(position).first : nullptr;
    };
    const auto record_value = [&](const fields::SimulationField& field) -> Result<void, Error> {
        const CoreFieldValue outcome = OMBRELIX_TRY(evaluate_common_or_wallet_field(field, context));
        // NotHandled and NoValue give no entry and do not move position; a left-over entry there
        // is cut later.
        if (outcome.kind != CoreFieldValue::Kind::Value) return {};
        // This checks identity, not equality: only a field handed in by kept can sit at position,
        // and then its value is overwritten in place.
        if (position < answer.size() && &answer.entry(position).first == &field) {
            answer.value_at(position++) = outcome.value;
            return {};
        }
        // Entries from position on no longer match, so they are dropped before inserting. Example:
        // previous [F1, F2, F3], requested [F1, F3]. F1 is kept at 0; F3 differs from F2, so the
        // answer is cut to [F1] and F3 appended, giving [F1, F3].
        answer.truncate(position);
        if (answer.insert_or_assign(field, outcome.value).second) ++position;  // a field asked twice takes the last
        return {};
    };
    if (requested) {
        for (const fields::SimulationField& field : *requested) {
            const auto* same = kept([&](const fields::SimulationField& earlier) { return earlier == field; });
            OMBRELIX_TRY(record_value(same ? *same : field));
        }
    } else {
        OMBRELIX_TRY(enumerate_core_fields(
            shared.registry.actors(), context, [&](const CoreFieldShape& shape) -> Result<void, Error> {
                const auto* same = kept([&](const fields::SimulationField& earlier) { return shape.names(earlier); });
                return same ? record_value(*same) : record_value(shape.make());
            }));
    }
    // Drops whatever the earlier answer held beyond the fields produced now.
    answer.truncate(position);
    return {};
}

Result<void, Error> CoreObservables::initialize(const fields::SimulatorRegistry& registry,
                                                const record::UtcDateTime& start_time) {
    // Stops at the first actor that fails, and later actors are not initialized.
    for (Actor& actor : actors_) OMBRELIX_TRY(actor.initialize(registry, start_time));
    return {};
}

Result<WithNextBlock<FieldSet>, Error> CoreObservables::required_observables(const fields::SimulatorRegistry&,
                                                                             const SimulationClock& clock) {
    WithNextBlock<FieldSet> wanted;
    bool any = false;
    // any stands last in the condition so that add_required_fields runs for every actor, even
    // after one has returned true.
    for (const Actor& actor : actors_) any = actor.add_required_fields(wanted.now) || any;
    if (any) wanted.next_block = NextBlock::at(block_after(clock.current_block()));
    return wanted;
}

const record::RecordDesc& describe(record::Tag<CoreObservablesRecord>) {
    static const auto desc = record::RecordBuilder<CoreObservablesRecord>("CoreObservables")
                                 .field("actors", &CoreObservablesRecord::actors)
                                 .build();
    return desc;
}

Result<std::unique_ptr<TxGenerator>, record::ReadError> read_core_observables(record::Reader& r) {
    // A read error returns before any actor is built.
    CoreObservablesRecord saved = OMBRELIX_TRY(record::read_new<CoreObservablesRecord>(r));
    std::vector<Actor> actors;
    actors.reserve(saved.actors.size());
    // Actors are moved out of the saved record into restored_actor, keeping their order.
    for (ActorRecord& actor : saved.actors) actors.push_back(restored_actor(std::move(actor)));
    return std::unique_ptr<TxGenerator>(std::make_unique<CoreObservables>(std::move(actors)));
}

}  // namespace ombrelix::simulator
