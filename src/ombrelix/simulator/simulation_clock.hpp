#pragma once
// The run's time at the block being worked on: made from the simulation time and the simulator's current
// block whenever the engine needs it, never stored. It is the BlockClock through which the layers below
// the simulator read time.
#include <cstdint>
#include <optional>

#include "ombrelix/core/block_clock.hpp"
#include "ombrelix/simulator/simulation_time.hpp"

namespace ombrelix::simulator {

class SimulationClock final : public core::BlockClock {
public:
    SimulationClock(const SimulationTime& time, std::uint64_t block) : time_(&time), block_(block) {}

    const SimulationTime& time() const { return *time_; }

    std::uint64_t current_block() const override { return block_; }
    Result<record::UtcDateTime, Error> timestamp_at(std::uint64_t block) const override;
    Result<record::UtcDateTime, Error> first_block_time() const override {
        return time_->block_provider.first_timestamp();
    }
    record::UtcDateTime start_time() const override { return time_->start_time(); }
    std::optional<std::uint64_t> times_stamp() const override { return time_->stamp.value(); }

    // After the stop block has been worked, and at block 2^64 - 1, which is never worked (an open-ended run
    // ends there).
    bool is_finished() const;
    // The block before the current one (0 at block 0): the block whose observations a step reads.
    std::uint64_t previous_observable_block() const { return block_ == 0 ? 0 : block_ - 1; }

private:
    const SimulationTime* time_;
    std::uint64_t block_;
};

}  // namespace ombrelix::simulator
