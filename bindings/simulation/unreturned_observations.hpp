#pragma once
// Observations that a call stepping a simulator made but could not return, because it raised first: Ctrl-C, a
// warning of failed transactions turned into an error by a filter, or anything else after the step. They stay
// with the simulator, and the next call of the same kind returns them first, so that a call that is run again
// after an interrupt returns all that an uninterrupted one would. A call of another kind drops them: run() and
// run_with_gil() return no observations, and iteration and run_to_dict() each go on from where the simulator
// stands. A fork (copy.deepcopy) carries them, as it goes on as the original; engine documents do not hold them.
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ombrelix/fields/simulation_field.hpp"
#include "ombrelix/simulator/metrics.hpp"

namespace ombrelix::bindings {

struct UnreturnedObservations {
    // Per field, the (block, value) pairs in step order.
    using Collected = std::unordered_map<fields::SimulationField, std::vector<std::pair<std::uint64_t, double>>>;

    std::optional<simulator::SingleStepObservables> next;  // one step of an iteration
    Collected run_to_dict;
};

}  // namespace ombrelix::bindings
