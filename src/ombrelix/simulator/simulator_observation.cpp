// The observations of a step: the fields the consumers require, asked of the observers of each field's
// protocol (plan mode), or everything every observable protocol and generator publishes (collect-all
// mode); then the aggregates, and the block's time.
#include <unordered_map>

#include "ombrelix/base/internal_fault.hpp"
#include "ombrelix/simulator/observable.hpp"
#include "ombrelix/simulator/simulation_clock.hpp"
#include "ombrelix/simulator/simulator.hpp"

namespace ombrelix::simulator {
namespace {

constexpr const char* kMissingObserver = "Generator went unexpectedly missing during runtime";

// The required fields grouped by protocol; fields without protocol (base fields) are never observed.
std::unordered_map<core::IdentifierOrAddr, std::vector<fields::SimulationField>> plan_of(const FieldSet& requested) {
    std::unordered_map<core::IdentifierOrAddr, std::vector<fields::SimulationField>> plan;
    for (const fields::SimulationField& field : requested) {
        if (const auto* protocol = field.protocol()) plan[*protocol].push_back(field);
    }
    return plan;
}

Result<ObservedValues, Error> observe_with(const Observable* observable, std::string_view kind, std::string_view name,
                                           std::optional<std::span<const fields::SimulationField>> requested,
                                           const SimulationTime& time, std::uint64_t block,
                                           const SharedStateRef& shared) {
    if (observable == nullptr) return err(Error(std::string(kind) + " " + std::string(name) + " is not an observable"));
    return observable->observe(requested, time, block, shared);
}

std::string value_text(const std::optional<num::Decimal>& value) { return value ? value->to_string() : "NaN"; }

bool same_value(const std::optional<num::Decimal>& a, const std::optional<num::Decimal>& b) {
    if (!a || !b) return !a && !b;
    return *a == *b;
}

// Adds `answer` to `values`; a field already there must have the same value (both absent counts).
Result<void, Error> merge_answer(ObservedValues& values, ObservedValues&& answer) {
    for (auto& [field, value] : answer) {
        const auto [at, added] = values.try_emplace(field, value);
        if (added || same_value(at->second, value)) continue;
        return err(Error("metric " + field.debug_text() + " is defined twice with values " + value_text(at->second) +
                         " and " + value_text(value)));
    }
    return {};
}

}  // namespace

Result<SingleStepObservables, Error> Simulator::observe_plan(const FieldSet& requested, std::uint64_t block) const {
    const SharedStateRef shared = shared_state_.as_ref();
    ObservedValues values;
    for (const auto& [protocol, fields] : plan_of(requested)) {
        const auto observers = observable_mapping_.find(protocol);
        if (observers == observable_mapping_.end()) continue;
        const std::span<const fields::SimulationField> asked(fields);
        for (const ObservableOwner& owner : observers->second) {
            ObservedValues answer;
            if (const auto* position = owner.generator_position()) {
                if (*position >= generators_.size()) panic(kMissingObserver);
                const TxGenerator& generator = *generators_[*position];
                answer = OMBRELIX_TRY(observe_with(generator.as_observable(), "Generator", generator.id().view(), asked,
                                                   time_, block, shared));
            } else if (const auto* id = owner.protocol_id()) {
                const auto found = shared_state_.protocols.find(*id);
                if (found == shared_state_.protocols.end()) panic(kMissingObserver);
                answer = OMBRELIX_TRY(
                    observe_with(found->second->as_observable(), "Protocol", id->text(), asked, time_, block, shared));
            }
            for (auto& [field, value] : answer) values.insert_or_assign(field, std::move(value));
        }
    }
    OMBRELIX_TRY(aggregations_.compute(values, shared_state_.registry, &requested));
    return SingleStepObservables{block, SimulationClock(time_, block).current_time(), std::move(values)};
}

Result<SingleStepObservables, Error> Simulator::observe_all(std::uint64_t block) const {
    const SharedStateRef shared = shared_state_.as_ref();
    ObservedValues values;
    for (const auto& [id, protocol] : shared_state_.protocols) {
        if (const Observable* observable = protocol->as_observable()) {
            OMBRELIX_TRY(merge_answer(values, OMBRELIX_TRY(observable->observe(std::nullopt, time_, block, shared))));
        }
    }
    for (const auto& generator : generators_) {
        if (const Observable* observable = std::as_const(*generator).as_observable()) {
            OMBRELIX_TRY(merge_answer(values, OMBRELIX_TRY(observable->observe(std::nullopt, time_, block, shared))));
        }
    }
    OMBRELIX_TRY(aggregations_.compute(values, shared_state_.registry));
    return SingleStepObservables{block, SimulationClock(time_, block).current_time(), std::move(values)};
}

}  // namespace ombrelix::simulator
