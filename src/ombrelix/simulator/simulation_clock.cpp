#include "ombrelix/simulator/simulation_clock.hpp"

#include <limits>

namespace ombrelix::simulator {

Result<record::UtcDateTime, Error> SimulationClock::timestamp_at(std::uint64_t block) const {
    return time_->timestamp_at(block).map_error([](SimulatorError&& e) { return std::move(e).into_error(); });
}

bool SimulationClock::is_finished() const {
    // The last block number is never worked: the block after it cannot be named.
    if (block_ == std::numeric_limits<std::uint64_t>::max()) return true;
    return time_->stop_block && time_->stop_block->value < block_;
}

}  // namespace ombrelix::simulator
