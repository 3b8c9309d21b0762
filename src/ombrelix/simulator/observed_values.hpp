#pragma once
// The values of one observation, by simulation field (absent where the source has no value at that block),
// and the sets of fields that consumers require.
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "ombrelix/fields/simulation_field.hpp"
#include "ombrelix/num/decimal.hpp"

namespace ombrelix::simulator {

using ObservedValues = std::unordered_map<fields::SimulationField, std::optional<num::Decimal>>;
using FieldSet = std::unordered_set<fields::SimulationField>;

}  // namespace ombrelix::simulator
