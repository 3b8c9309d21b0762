// Simulator::setup: protocols into the shared state, the field-parser registry from every observable's
// registration, the shared state, the consumers initialised at the start time, the observers of each
// protocol, the aggregations from the observables' descriptions, and the seeded random generator.
#include <algorithm>
#include <unordered_map>
#include <utility>

#include "ombrelix/fields/metric_registry.hpp"
#include "ombrelix/simulator/observable.hpp"
#include "ombrelix/simulator/simulator.hpp"
#include "ombrelix/simulator/simulator_builder.hpp"

namespace ombrelix::simulator {
namespace {

using fields::SimulationField;

// Every protocol and its first state under its id; an id met twice fails.
Result<void, Error> add_protocols(SharedStateBuilder& shared, std::vector<std::unique_ptr<Protocol>> protocols) {
    for (auto& protocol : protocols) {
        const core::IdentifierOrAddr id = protocol->id();
        if (shared.protocols.contains(id)) return err(Error("Protocol " + std::string(id.text()) + " already exists"));
        shared.protocol_states.insert_or_assign(id, protocol->new_state());
        shared.protocols.emplace(id, std::move(protocol));
    }
    return {};
}

// The protocol steps, then the actor steps; what each adds is appended to the builder's lists.
Result<void, Error> run_deferred_steps(SimulatorBuilder& builder) {
    for (auto* steps : {&builder.protocol_steps, &builder.actor_steps}) {
        for (const DeferredStep& step : *steps) {
            DeferredParts parts = OMBRELIX_TRY(step(builder.time, builder.shared_state));
            for (auto& protocol : parts.protocols) builder.protocols.push_back(std::move(protocol));
            for (auto& generator : parts.generators) builder.generators.push_back(std::move(generator));
        }
        steps->clear();
    }
    return {};
}

// The spot oracle's tokens, numeraire first, then each process's base and quote.
fields::ObservableRegistration base_registration(const SpotOracleBuilder& spot_oracle) {
    fields::ObservableRegistration registration;
    registration.common_tokens.emplace_back(spot_oracle.numeraire.text());
    for (const SpotProcessEntry& process : spot_oracle.processes) {
        registration.common_tokens.emplace_back(process.pair.base().text());
        registration.common_tokens.emplace_back(process.pair.quote().text());
    }
    return registration;
}

// The observable protocols (in the protocol map's order), then the observable generators (in list order,
// with their positions).
struct Observed {
    const Observable& observable;
    ObservableOwner owner;
};
std::vector<Observed> observables_of(const Protocols& protocols, const TxGenerators& generators) {
    std::vector<Observed> out;
    for (const auto& [id, protocol] : protocols) {
        if (const Observable* o = std::as_const(*protocol).as_observable())
            out.push_back({*o, ObservableOwner::protocol(id)});
    }
    for (std::size_t i = 0; i < generators.size(); ++i) {
        if (const Observable* o = std::as_const(*generators[i]).as_observable()) {
            out.push_back({*o, ObservableOwner::generator(i)});
        }
    }
    return out;
}

// The field parsers: the spot oracle's tokens, then every observable's registration.
Result<fields::SimulatorRegistry, Error> register_field_parsers(fields::ObservableRegistration base,
                                                                const std::vector<Observed>& observables) {
    fields::MetricRegistry metrics;
    fields::SimulatorRegistry& registry = metrics.registry();
    OMBRELIX_TRY(fields::apply_observable_registration(registry, std::move(base)));
    for (const Observed& observed : observables) {
        auto registration = OMBRELIX_TRY(observed.observable.registration());
        if (registration) OMBRELIX_TRY(fields::apply_observable_registration(registry, std::move(*registration)));
    }
    return std::move(registry);
}

// The aggregation table: aggregate -> its inputs, each input once.
class AggregationTable {
public:
    void target(SimulationField field) {
        const auto [at, added] = index_.try_emplace(field, entries_.size());
        if (added)
            entries_.push_back({std::move(field), {}});
        else
            entries_[at->second].inputs.clear();
    }
    Result<void, Error> append(const SimulationField& target, const SimulationField& input) {
        const auto at = index_.find(target);
        if (at == index_.end()) {
            return err(Error("expected " + target.debug_text() + " to exist as aggregation target"));
        }
        auto& inputs = entries_[at->second].inputs;
        if (std::find(inputs.begin(), inputs.end(), input) == inputs.end()) inputs.push_back(input);
        return {};
    }
    std::vector<Aggregation> take() && { return std::move(entries_); }

private:
    std::vector<Aggregation> entries_;
    std::unordered_map<SimulationField, std::size_t> index_;
};

// An aggregation field as simulation fields: one per registered actor, or the protocol's own.
std::vector<SimulationField> expand(const fields::AggregationField& field, const fields::SimulatorRegistry& registry) {
    std::vector<SimulationField> out;
    if (!field.actor) {
        out.emplace_back(fields::ProtocolField{field.field, field.protocol});
        return out;
    }
    for (const core::Identifier& actor : registry.actors()) {
        out.emplace_back(fields::ActorProtocolField{field.field, field.protocol, actor});
    }
    return out;
}

bool owns(const fields::ObservableDescription& description, const core::IdentifierOrAddr& protocol) {
    return std::find(description.protocol_ids.begin(), description.protocol_ids.end(), protocol) !=
           description.protocol_ids.end();
}

// The aggregations the descriptions declare: every target (one per actor for a starred one), then the
// outputs summed into them; refused when an observable declares a target on a protocol it does not list.
Result<Aggregations, Error> aggregations_of(const std::vector<fields::ObservableDescription>& descriptions,
                                            const fields::SimulatorRegistry& registry) {
    AggregationTable table;
    for (const auto& description : descriptions) {
        for (const fields::AggregationTargetInfo& target : description.aggregation_targets) {
            if (!owns(description, target.field.protocol)) {
                return err(Error(description.debug_text() +
                                 " is invalid, aggregation targets must be owned by the observable"));
            }
            for (SimulationField& field : expand(target.field, registry)) table.target(std::move(field));
        }
    }
    for (const auto& description : descriptions) {
        for (const fields::AggregationOutputInfo& output : description.aggregation_outputs) {
            const auto from = expand(output.from, registry);
            const auto to = expand(output.to, registry);
            if (to.size() == 1) {
                for (const SimulationField& input : from) OMBRELIX_TRY(table.append(to[0], input));
            } else if (from.size() == 1) {
                for (const SimulationField& target : to) OMBRELIX_TRY(table.append(target, from[0]));
            } else {
                for (std::size_t j = 0; j < std::min(from.size(), to.size()); ++j) {
                    OMBRELIX_TRY(table.append(to[j], from[j]));
                }
            }
        }
    }
    return Aggregations::make(std::move(table).take());
}

}  // namespace

Result<Simulator, Error> Simulator::setup(SimulatorBuilder builder) {
    OMBRELIX_TRY(run_deferred_steps(builder));
    OMBRELIX_TRY(add_protocols(builder.shared_state, std::move(builder.protocols)));

    fields::ObservableRegistration base = base_registration(builder.shared_state.spot_oracle);
    fields::SimulatorRegistry registry = OMBRELIX_TRY(
        register_field_parsers(std::move(base), observables_of(builder.shared_state.protocols, builder.generators)));
    SharedState shared = OMBRELIX_TRY(std::move(builder.shared_state).build(std::move(registry)));

    const record::UtcDateTime start = builder.time.start_time();
    for (auto& generator : builder.generators) {
        if (ObservableConsumer* consumer = generator->as_observable_consumer()) {
            OMBRELIX_TRY(consumer->initialize(shared.registry(), start));
        }
    }

    const std::vector<Observed> observables = observables_of(shared.protocols(), builder.generators);
    // Observers of one kind describe themselves alike: the first one's description stands for them all, in
    // the mapping, and enters the aggregations once (a second one would add no aggregate and no input).
    std::vector<fields::ObservableDescription> descriptions;
    std::vector<std::pair<std::string_view, std::size_t>> described_kinds;
    ObservableMapping mapping;
    for (const Observed& observed : observables) {
        const std::string_view kind = observed.observable.interchangeable_kind();
        const auto same = std::find_if(described_kinds.begin(), described_kinds.end(),
                                       [&](const auto& described) { return described.first == kind; });
        std::size_t described = 0;
        if (kind.empty() || same == described_kinds.end()) {
            described = descriptions.size();
            descriptions.push_back(OMBRELIX_TRY(observed.observable.describe(shared.registry())));
            if (!kind.empty()) described_kinds.emplace_back(kind, described);
        } else {
            described = same->second;
        }
        for (const core::IdentifierOrAddr& protocol : descriptions[described].protocol_ids) {
            mapping[protocol].push_back(observed.owner);
        }
    }
    Aggregations aggregations = OMBRELIX_TRY(aggregations_of(descriptions, shared.registry()));

    const std::uint64_t start_block = builder.time.start_block.value;
    return Simulator(Simulator::Parts{
        .observe_all_interval = builder.observe_all_interval,
        .collect_all_observables = builder.collect_all_observables,
        .time = std::move(builder.time),
        .generators = std::move(builder.generators),
        .observable_mapping = std::move(mapping),
        .shared_state = std::move(shared),
        .current_block = start_block,
        .aggregations = std::move(aggregations),
        .rng = util::PcgRng::seed_from_u64(builder.rng_seed.value_or(0)),
        .fee_models = std::move(builder.fee_models),
        .execution_cost_models = std::move(builder.execution_cost_models),
    });
}

}  // namespace ombrelix::simulator
