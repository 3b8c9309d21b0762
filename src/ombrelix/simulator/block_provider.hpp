#pragma once
// What maps block numbers to times and back for a run: synthetic blocks, or the fetched blocks of a
// historical run. Owned by the simulation time and saved with it.
#include <cstdint>
#include <string>
#include <variant>

#include "ombrelix/base/result.hpp"
#include "ombrelix/record/date_time.hpp"
#include "ombrelix/simulator/dalvorin_block_provider.hpp"
#include "ombrelix/simulator/simulation_block_provider.hpp"
#include "ombrelix/simulator/simulator_error.hpp"

namespace ombrelix::simulator {

struct BlockProvider : std::variant<DalvorinBlockProvider, SimulationBlockProvider> {
    using variant::variant;
    BlockProvider() : variant(SimulationBlockProvider{}) {}

    Result<record::UtcDateTime, SimulatorError> timestamp(std::uint64_t block) const;
    Result<std::uint64_t, SimulatorError> block_at(const record::UtcDateTime& time) const;
    // 0 and the synthetic block 0's time for synthetic blocks; the first fetched block and its time.
    std::uint64_t first_block() const;
    record::UtcDateTime first_timestamp() const;

    // Simulation(SimulationBlockProvider), Dalvorin(DalvorinBlockProvider { cache: [...] }).
    std::string debug_text() const;
};

}  // namespace ombrelix::simulator
