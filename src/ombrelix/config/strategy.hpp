#pragma once
// An actor's strategy: its timed and continuous events and its custom variables. Written into a JSON
// value with only the lists that hold something; an empty strategy is an empty object.
#include <vector>

#include "ombrelix/config/action.hpp"
#include "ombrelix/config/event.hpp"

namespace ombrelix::config {

template <class S>
struct StrategyOf {
    std::vector<EventOf<TimedOf<S>>> timed_events;
    std::vector<EventOf<ContinuousOf<S>>> continuous_events;
    std::vector<CustomVariableOf<S>> custom_variables;

    bool empty() const { return timed_events.empty() && continuous_events.empty() && custom_variables.empty(); }
    void write_debug(core::DebugFormatter& f) const;
    friend bool operator==(const StrategyOf&, const StrategyOf&) = default;
};

using StrategyConfig = StrategyOf<ConfigSide>;
using Strategy = StrategyOf<ConvertedSide>;

template <class S>
const record::RecordDesc& describe(record::Tag<StrategyOf<S>>);

}  // namespace ombrelix::config
