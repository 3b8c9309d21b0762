#pragma once
// The two optional roles of protocols and transaction generators around observables (reached through their
// `as_observable` / `as_observable_consumer`):
// - an Observable publishes values. While a simulator is set up, `registration` tells the field-parser
//   registry which tokens, actors and field parsers it brings (fields::apply_observable_registration folds
//   it in), then `describe` says which protocols' fields it publishes and how they aggregate; at every
//   observed block `observe` gives its values.
// - an ObservableConsumer needs values: `initialize` resolves its field names once the registry is filled,
//   and at every worked block `required_observables` names the fields it wants (observed at the block
//   before) and when it next wants to be asked.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/core/identifier_or_addr.hpp"
#include "ombrelix/fields/observable_description.hpp"
#include "ombrelix/fields/observable_registration.hpp"
#include "ombrelix/fields/simulation_field.hpp"
#include "ombrelix/fields/simulator_registry.hpp"
#include "ombrelix/record/date_time.hpp"
#include "ombrelix/simulator/next_block.hpp"
#include "ombrelix/simulator/observed_values.hpp"
#include "ombrelix/simulator/shared_state_ref.hpp"

namespace ombrelix::simulator {

struct SimulationTime;
class SimulationClock;

class Observable {
public:
    virtual ~Observable() = default;

    // What the registry must know before any field is parsed; none when the source registers nothing.
    virtual Result<std::optional<fields::ObservableRegistration>, Error> registration() const = 0;
    // The protocols whose fields this source publishes and its aggregation rules, resolved against the
    // filled registry.
    virtual Result<fields::ObservableDescription, Error> describe(const fields::SimulatorRegistry& registry) const = 0;
    // The values at `block` of the `requested` fields, or of every field the source publishes when none are
    // requested. A requested field the source does not publish fails the observation.
    virtual Result<ObservedValues, Error> observe(std::optional<std::span<const fields::SimulationField>> requested,
                                                  const SimulationTime& time, std::uint64_t block,
                                                  const SharedStateRef& shared) const = 0;
    // The same values, written into `answer`, which holds this source's answer to an earlier observation of
    // the same request (or nothing): the step observes through this, keeping one answer per request, so a
    // source that gives the same fields again may keep them instead of making them anew. On failure `answer`
    // may hold part of the new values. By default, `answer` takes observe's result.
    virtual Result<void, Error> observe_into(std::optional<std::span<const fields::SimulationField>> requested,
                                             const SimulationTime& time, std::uint64_t block,
                                             const SharedStateRef& shared, ObservedValues& answer) const {
        answer = OMBRELIX_TRY(observe(requested, time, block, shared));
        return {};
    }
    // Observers of one kind answer alike: the same description and the same answer to the same request,
    // whichever of them is asked (the simulator's core observers all value the fields of every registered
    // actor; each still registers its own actors). Set-up describes one observer of each kind and a step asks
    // one, so that a run with an observer per actor costs what its actors cost, not their square. Empty, the
    // default, for an observer whose answers are its own.
    virtual std::string_view interchangeable_kind() const { return {}; }
};

class ObservableConsumer {
public:
    virtual ~ObservableConsumer() = default;

    // Called once at set-up, after the registry is complete, with the time of the first block.
    virtual Result<void, Error> initialize(const fields::SimulatorRegistry& registry,
                                           const record::UtcDateTime& start_time) = 0;
    // Called instead of `initialize` on a consumer read back from a saved simulator, with the saved registry
    // and the time of the run's first block, before its first step: rebuilds what its stored form leaves
    // out, so that the run goes on as the saved one would have. Nothing for a consumer saved whole.
    virtual Result<void, Error> resume(const fields::SimulatorRegistry& registry,
                                       const record::UtcDateTime& start_time) {
        (void)registry;
        (void)start_time;
        return {};
    }
    // The fields wanted at the clock's block (the step observes them at the block before), and the next
    // block at which the consumer wants to be asked.
    virtual Result<WithNextBlock<FieldSet>, Error> required_observables(const fields::SimulatorRegistry& registry,
                                                                        const SimulationClock& clock) = 0;
    // The same fields to read at once: a set the consumer keeps unchanged until its next call (a consumer
    // whose fields rarely change spares the step a copy at every block), or by default `scratch`, holding
    // required_observables' fields.
    virtual Result<WithNextBlock<const FieldSet*>, Error> required_observables_view(
        const fields::SimulatorRegistry& registry, const SimulationClock& clock, FieldSet& scratch) {
        WithNextBlock<FieldSet> wanted = OMBRELIX_TRY(required_observables(registry, clock));
        scratch = std::move(wanted.now);
        return WithNextBlock<const FieldSet*>{&scratch, wanted.next_block};
    }
};

// The aggregation rules of a protocol that describes itself in the standard way, in this order: every
// actor's total fees on `protocol` add into its total fees over all protocols, and its net position there
// into its total holding ("*.<protocol>.total_fees -> *.all.total_fees",
// "*.<protocol>.net_position -> *.all.total_holding").
inline std::array<std::string, 2> standard_protocol_rules(std::string_view protocol) {
    const std::string prefix = "*." + std::string(protocol);
    return {prefix + ".total_fees -> *.all.total_fees", prefix + ".net_position -> *.all.total_holding"};
}

// The description of such a protocol: protocol_ids [protocol], no targets, the two rules above resolved
// against the registry (its error for a rule it refuses).
Result<fields::ObservableDescription, Error> standard_protocol_description(const core::IdentifierOrAddr& protocol,
                                                                           const fields::SimulatorRegistry& registry);

}  // namespace ombrelix::simulator
