// The observations of a step: the fields the consumers require, asked of the observers of each field's
// protocol through the plan of those fields (plan mode), or everything every observable protocol and
// generator publishes (collect-all mode); then the aggregates, and the block's time. Observers answer into
// their answer of the last such observation, whose fields they may keep.
#include <algorithm>
#include <optional>
#include <string>

#include "ombrelix/base/internal_fault.hpp"
#include "ombrelix/simulator/observable.hpp"
#include "ombrelix/simulator/simulation_clock.hpp"
#include "ombrelix/simulator/simulator.hpp"

namespace ombrelix::simulator {
namespace {

constexpr const char* kMissingObserver = "Generator went unexpectedly missing during runtime";

std::string value_text(const std::optional<num::Decimal>& value) { return value ? value->to_string() : "NaN"; }

bool same_value(const std::optional<num::Decimal>& a, const std::optional<num::Decimal>& b) {
    if (!a || !b) return !a && !b;
    return *a == *b;
}

// Adds `answer` to `values`; a field already there must have the same value (both absent counts).
Result<void, Error> merge_answer(ObservedValues& values, const ObservedValues& answer) {
    if (values.empty()) {
        values.append_new(answer);  // an answer names each field once
        return {};
    }
    for (const auto& [field, value] : answer) {
        const auto [at, added] = values.try_emplace(field, value);
        if (added || same_value(at->second, value)) continue;
        return err(Error("metric " + field.debug_text() + " is defined twice with values " + value_text(at->second) +
                         " and " + value_text(value)));
    }
    return {};
}

// The Observable role of the generator or protocol that `owner` names, null when it has none; none at all for the
// owner of the base fields, which answers nothing. A generator or protocol the run lacks is a fault of the engine:
// a document's mapping is checked when it is read.
std::optional<const Observable*> observer_of(const Simulator::Parts& parts, const ObservableOwner& owner) {
    if (const auto* position = owner.generator_position()) {
        if (*position >= parts.generators.size()) panic(kMissingObserver);
        return std::as_const(*parts.generators[*position]).as_observable();
    }
    if (const auto* id = owner.protocol_id()) {
        const auto found = parts.shared_state.protocols().find(*id);
        if (found == parts.shared_state.protocols().end()) panic(kMissingObserver);
        return std::as_const(*found->second).as_observable();
    }
    return std::nullopt;
}

// "Generator <id> is not an observable" or "Protocol <id> is not an observable", for an observer_of that is null.
Error not_an_observable(const Simulator::Parts& parts, const ObservableOwner& owner) {
    if (const auto* position = owner.generator_position()) {
        return Error("Generator " + std::string(parts.generators[*position]->id().view()) + " is not an observable");
    }
    return Error("Protocol " + std::string(owner.protocol_id()->text()) + " is not an observable");
}

}  // namespace

ObservationPlan& Simulator::plan_for(const FieldSet& consumers) {
    if (!scratch_->plan || !(scratch_->plan->consumers() == consumers)) {
        const auto kind_of = [this](const ObservableOwner& owner) {
            const std::optional<const Observable*> observable = observer_of(parts_, owner);
            return observable && *observable ? (*observable)->interchangeable_kind() : std::string_view();
        };
        scratch_->plan = ObservationPlan::make(consumers, parts_.aggregations, parts_.observable_mapping, kind_of);
    }
    return *scratch_->plan;
}

Result<void, Error> Simulator::observe_planned(ObservationPlan& plan, std::uint64_t block, ObservedValues& values) {
    const SharedStateRef& shared = parts_.shared_state.as_ref();
    values.clear();
    for (ObservationAsk& ask : plan.asks()) {
        if (ask.answered_by) {
            for (const auto& [field, value] : plan.asks()[*ask.answered_by].answer)
                values.insert_or_assign(field, value);
            continue;
        }
        const std::optional<const Observable*> observable = observer_of(parts_, ask.owner);
        if (!observable) continue;
        if (*observable == nullptr) return err(not_an_observable(parts_, ask.owner));
        OMBRELIX_TRY((*observable)
                         ->observe_into(std::span<const fields::SimulationField>(ask.fields), parts_.time, block,
                                        shared, ask.answer));
        if (values.empty()) {
            values.append_new(ask.answer);  // an answer names each field once
        } else {
            for (const auto& [field, value] : ask.answer) values.insert_or_assign(field, value);
        }
    }
    return parts_.aggregations.compute(values, parts_.shared_state.registry(), &plan.requested());
}

Result<SingleStepObservables, Error> Simulator::observe_plan(const FieldSet& consumers, std::uint64_t block) {
    ObservedValues values;
    OMBRELIX_TRY(observe_planned(plan_for(consumers), block, values));
    return SingleStepObservables{block, SimulationClock(parts_.time, block).current_time(), std::move(values)};
}

Result<SingleStepObservables, Error> Simulator::observe_all(std::uint64_t block) {
    const SharedStateRef& shared = parts_.shared_state.as_ref();
    // One observer of each interchangeable kind: the others would give the same answer again, which the merge
    // would find already there.
    std::vector<const Observable*> observables;
    std::vector<std::string_view> kinds;
    const auto add = [&](const Observable* observable) {
        if (observable == nullptr) return;
        const std::string_view kind = observable->interchangeable_kind();
        if (!kind.empty()) {
            if (std::find(kinds.begin(), kinds.end(), kind) != kinds.end()) return;
            kinds.push_back(kind);
        }
        observables.push_back(observable);
    };
    for (const auto& [id, protocol] : parts_.shared_state.protocols()) add(protocol->as_observable());
    for (const auto& generator : parts_.generators) add(std::as_const(*generator).as_observable());
    if (scratch_->full_answers.size() != observables.size())
        scratch_->full_answers.assign(observables.size(), ObservedValues());
    ObservedValues values;
    std::size_t expected = parts_.aggregations.entries().size();
    for (const ObservedValues& answer : scratch_->full_answers) expected += answer.size();
    values.reserve(expected);
    for (std::size_t i = 0; i < observables.size(); ++i) {
        OMBRELIX_TRY(observables[i]->observe_into(std::nullopt, parts_.time, block, shared, scratch_->full_answers[i]));
        OMBRELIX_TRY(merge_answer(values, scratch_->full_answers[i]));
    }
    OMBRELIX_TRY(parts_.aggregations.compute(values, parts_.shared_state.registry()));
    return SingleStepObservables{block, SimulationClock(parts_.time, block).current_time(), std::move(values)};
}

const Metrics& Simulator::inputs_of(const ObservedValues& values, std::uint64_t block) {
    // The same fields as the last inputs: each series' one point takes the new block and value in place.
    bool same = scratch_->inputs.series.size() == values.size();
    for (auto value = values.begin(); same && value != values.end(); ++value) {
        const auto series = scratch_->inputs.series.find(value->first);
        if (series == scratch_->inputs.series.end()) {
            same = false;
        } else {
            series->second.assign(1, MetricPoint{block, value->second});
        }
    }
    if (!same) {
        scratch_->inputs.series.clear();
        for (const auto& [field, value] : values)
            scratch_->inputs.series.emplace(field, MetricSeries{MetricPoint{block, value}});
    }
    return scratch_->inputs;
}

}  // namespace ombrelix::simulator
