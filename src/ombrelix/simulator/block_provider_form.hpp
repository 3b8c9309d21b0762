#pragma once
// Stored forms of the block providers, inside the simulation time: {"Simulation":null}, or
// {"Dalvorin":{"cache":[[number, "RFC 3339 time"], ...]}} (fraction digits only when the time has them).
// The fetched provider reads from its map (other keys skipped) or from an array of its one field.
#include "ombrelix/record/enum_desc.hpp"
#include "ombrelix/record/record_desc.hpp"
#include "ombrelix/simulator/block_provider.hpp"

namespace ombrelix::simulator {

// A unit: null ("unit struct SimulationBlockProvider" in messages).
record::Status record_read(record::Reader& r, SimulationBlockProvider& out);
void record_write(record::Writer& w, const SimulationBlockProvider& value);

const record::RecordDesc& describe(record::Tag<DalvorinBlockProvider>);
const record::EnumDesc& describe(record::Tag<BlockProvider>);

}  // namespace ombrelix::simulator
