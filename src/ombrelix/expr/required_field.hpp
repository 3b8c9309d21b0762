#pragma once
// A field a condition reads, as its owner asks the simulation to record it: its current value only
// (Instant), or its history (Timeseries).
#include <cstdint>

#include "ombrelix/fields/simulation_field.hpp"

namespace ombrelix::expr {

struct RequiredField {
    enum class Kind : std::uint8_t { Instant, Timeseries };

    Kind kind;
    fields::SimulationField field;

    friend bool operator==(const RequiredField&, const RequiredField&) = default;
};

}  // namespace ombrelix::expr
