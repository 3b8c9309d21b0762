#pragma once
// Stored form of the simulation time, inside the simulator's saved state: {"start_block": n,
// "stop_block": n or null, "block_provider": {...}} in this order, read in any key order (other keys
// skipped, a missing stop is none) or as an array of the three values.
#include "ombrelix/record/record_desc.hpp"
#include "ombrelix/simulator/block_provider_form.hpp"
#include "ombrelix/simulator/simulation_time.hpp"

namespace ombrelix::simulator {

const record::RecordDesc& describe(record::Tag<SimulationTime>);

}  // namespace ombrelix::simulator
