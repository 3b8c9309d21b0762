#pragma once
// The run's span of blocks and the clock over it: what generators and protocols are told about time.
// The simulation time's block range and provider, and the clock's queries, come with the clock itself.
#include <cstdint>

namespace ombrelix::simulator {

class SimulationTime {};

// The run's time at one block: the block being worked on.
struct SimulationClock {
    const SimulationTime* time = nullptr;
    std::uint64_t block = 0;
};

}  // namespace ombrelix::simulator
