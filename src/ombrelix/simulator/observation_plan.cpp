#include "ombrelix/simulator/observation_plan.hpp"

#include "ombrelix/core/ordered_map.hpp"

namespace ombrelix::simulator {

ObservationPlan ObservationPlan::make(FieldSet consumers, const Aggregations& aggregations,
                                      const ObservableMapping& mapping) {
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
        for (const ObservableOwner& owner : observers->second) plan.asks_.push_back({owner, fields, {}});
    }
    return plan;
}

}  // namespace ombrelix::simulator
