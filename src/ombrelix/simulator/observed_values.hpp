#pragma once
// The values of one observation, by simulation field (absent where the source has no value at that block),
// and the sets of fields that consumers require. Both keep their fields in the order they were added.
#include <optional>

#include "ombrelix/core/ordered_map.hpp"
#include "ombrelix/core/ordered_set.hpp"
#include "ombrelix/fields/simulation_field.hpp"
#include "ombrelix/num/decimal.hpp"

namespace ombrelix::simulator {

using ObservedValues = core::OrderedMap<fields::SimulationField, std::optional<num::Decimal>>;
using FieldSet = core::OrderedSet<fields::SimulationField>;

}  // namespace ombrelix::simulator
