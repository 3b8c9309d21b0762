#pragma once
// An observable description given as texts (what a Python protocol or generator returns from `describe`):
// protocol ids, aggregation targets and aggregation rules "source -> target", resolved against the filled
// registry.
#include <string>
#include <vector>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/fields/observable_description.hpp"
#include "ombrelix/fields/simulator_registry.hpp"

namespace ombrelix::simulator {

// Protocol ids first (an identifier or a "0x" address; no parser needed), then the targets, then the rules,
// each list in order; the first failure is the result (the id's validation report, or the aggregation
// parsers' texts).
Result<fields::ObservableDescription, Error> observable_description_from_texts(
    const std::vector<std::string>& protocol_ids, const std::vector<std::string>& aggregation_targets,
    const std::vector<std::string>& aggregation_outputs, const fields::SimulatorRegistry& registry);

}  // namespace ombrelix::simulator
