#pragma once
// What a step asks of the observers for one set of fields that the consumers want: the fields with every
// aggregate's inputs, and per observer of their protocols the fields asked of it, with its answer to the
// last observation. The simulator makes a plan when the consumers ask for a set of fields it has no plan for
// and keeps it while they ask for the same set, so that such blocks neither group fields again nor make the
// answers' fields anew (each observer may keep its answer's fields, Observable::observe_into).
#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "ombrelix/fields/simulation_field.hpp"
#include "ombrelix/simulator/aggregations.hpp"
#include "ombrelix/simulator/observable_owner.hpp"
#include "ombrelix/simulator/observed_values.hpp"

namespace ombrelix::simulator {

// One observer and the fields of one of its protocols that are asked of it; or, for an observer that answers
// as an earlier one of its kind was asked to, the place of that ask, whose answer counts again here.
struct ObservationAsk {
    ObservableOwner owner;
    std::vector<fields::SimulationField> fields;
    ObservedValues answer;  // the observer's answer to the last observation of this plan
    std::optional<std::size_t> answered_by{};
};

// The interchangeable kind of an observer (Observable::interchangeable_kind), empty for one of its own.
using ObserverKind = std::function<std::string_view(const ObservableOwner&)>;

class ObservationPlan {
public:
    // The plan of the fields `consumers` want: with the inputs of the aggregates among them (and of the
    // aggregates among those), grouped by protocol in the order the fields come, each protocol's fields asked
    // of each of its observers in the mapping's order. Of the observers of one kind only the first is asked;
    // a later one counts its answer again where another observer answered in between (the last answer of a
    // field is the one kept), and is passed over otherwise. Fields without protocol and protocols without
    // observers are asked of no one.
    static ObservationPlan make(FieldSet consumers, const Aggregations& aggregations, const ObservableMapping& mapping,
                                const ObserverKind& kind_of);

    // The fields as the consumers want them: the plan's key.
    const FieldSet& consumers() const noexcept { return consumers_; }
    // With every aggregate's inputs: what an observation of the plan holds, the aggregates among them
    // computed.
    const FieldSet& requested() const noexcept { return requested_; }
    std::vector<ObservationAsk>& asks() noexcept { return asks_; }

private:
    // The asks of one protocol's fields.
    void add_asks(const std::vector<ObservableOwner>& observers, const std::vector<fields::SimulationField>& fields,
                  const ObserverKind& kind_of);

    FieldSet consumers_;
    FieldSet requested_;
    std::vector<ObservationAsk> asks_;
};

}  // namespace ombrelix::simulator
