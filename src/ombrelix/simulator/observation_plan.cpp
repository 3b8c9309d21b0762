#include "ombrelix/simulator/observation_plan.hpp"

#include <algorithm>

#include "ombrelix/core/ordered_map.hpp"

namespace ombrelix::simulator {

ObservationPlan ObservationPlan::make(FieldSet consumers, const Aggregations& aggregations,
                                      const ObservableMapping& mapping, const ObserverKind& kind_of) {
    ObservationPlan plan;
    plan.requested_ = consumers;
    aggregations.add_inputs_of_required(plan.requested_);
    plan.consumers_ = std::move(consumers);
    core::OrderedMap<core::IdentifierOrAddr, std::vector<fields::SimulationField>> by_protocol;
    for (const fields::SimulationField& field : plan.requested_) {
        if (const auto* protocol = field.protocol()) by_protocol[*protocol].push_back(field);
    }
    for (const auto& [protocol, fields] : by_protocol) {
        const auto observers = mapping.find(protocol);
        if (observers == mapping.end()) continue;
        plan.add_asks(observers->second, fields, kind_of);
    }
    return plan;
}

void ObservationPlan::add_asks(const std::vector<ObservableOwner>& observers,
                               const std::vector<fields::SimulationField>& fields, const ObserverKind& kind_of) {
    // The place of the ask of each kind met among these observers, and the kind of the last ask added (empty for
    // an observer of its own): a kind asked again right after its own last answer adds nothing.
    std::vector<std::pair<std::string_view, std::size_t>> asked;
    std::string_view last_kind;
    for (const ObservableOwner& owner : observers) {
        const std::string_view kind = kind_of(owner);
        const auto same = std::find_if(asked.begin(), asked.end(), [&](const auto& a) { return a.first == kind; });
        if (kind.empty() || same == asked.end()) {
            if (!kind.empty()) asked.emplace_back(kind, asks_.size());
            asks_.push_back({owner, fields, {}});
        } else if (last_kind != kind) {
            asks_.push_back({owner, {}, {}, same->second});
        } else {
            continue;
        }
        last_kind = kind;
    }
}

}  // namespace ombrelix::simulator
