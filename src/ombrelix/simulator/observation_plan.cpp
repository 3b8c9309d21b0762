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
    // Per kind met among these observers: the place of its ask, and whether its answer is the last one counted.
    struct Asked {
        std::string_view kind;
        std::size_t place;
        bool last;
    };
    std::vector<Asked> asked;
    for (const ObservableOwner& owner : observers) {
        const std::string_view kind = kind_of(owner);
        const auto same = std::find_if(asked.begin(), asked.end(), [&](const Asked& a) { return a.kind == kind; });
        if (kind.empty() || same == asked.end()) {
            for (Asked& other : asked) other.last = false;
            if (!kind.empty()) asked.push_back({kind, asks_.size(), true});
            asks_.push_back({owner, fields, {}});
        } else if (!same->last) {
            for (Asked& other : asked) other.last = false;
            same->last = true;
            asks_.push_back({owner, {}, {}, same->place});
        }
    }
}

}  // namespace ombrelix::simulator
