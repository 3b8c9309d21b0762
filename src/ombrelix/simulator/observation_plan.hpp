#pragma once
// What a step asks of the observers for one set of fields that the consumers want: the fields with every
// aggregate's inputs, and per observer of their protocols the fields asked of it, with its answer to the
// last observation. The simulator makes a plan when the consumers ask for a set of fields it has no plan for
// and keeps it while they ask for the same set, so that such blocks neither group fields again nor make the
// answers' fields anew (each observer may keep its answer's fields, Observable::observe_into).
#include <vector>

#include "ombrelix/fields/simulation_field.hpp"
#include "ombrelix/simulator/aggregations.hpp"
#include "ombrelix/simulator/observable_owner.hpp"
#include "ombrelix/simulator/observed_values.hpp"

namespace ombrelix::simulator {

// One observer and the fields of one of its protocols that are asked of it.
struct ObservationAsk {
    ObservableOwner owner;
    std::vector<fields::SimulationField> fields;
    ObservedValues answer;  // the observer's answer to the last observation of this plan
};

class ObservationPlan {
public:
    // The plan of the fields `consumers` want: with the inputs of the aggregates among them (and of the
    // aggregates among those), grouped by protocol in the order the fields come, each protocol's fields asked
    // of each of its observers in the mapping's order. Fields without protocol and protocols without
    // observers are asked of no one.
    static ObservationPlan make(FieldSet consumers, const Aggregations& aggregations, const ObservableMapping& mapping);

    // The fields as the consumers want them: the plan's key.
    const FieldSet& consumers() const noexcept { return consumers_; }
    // With every aggregate's inputs: what an observation of the plan holds, the aggregates among them
    // computed.
    const FieldSet& requested() const noexcept { return requested_; }
    std::vector<ObservationAsk>& asks() noexcept { return asks_; }

private:
    FieldSet consumers_;
    FieldSet requested_;
    std::vector<ObservationAsk> asks_;
};

}  // namespace ombrelix::simulator
