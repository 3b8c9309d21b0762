#pragma once
// The run's span of blocks: a first block, an optional last block (simulated too) and the block provider
// that gives blocks their times. Built once before the simulator and never changed; the step moves the
// current block, and a SimulationClock reads time at it.
#include <cstdint>
#include <optional>
#include <string>

#include "ombrelix/base/result.hpp"
#include "ombrelix/core/block_number.hpp"
#include "ombrelix/core/instance_stamp.hpp"
#include "ombrelix/record/date_time.hpp"
#include "ombrelix/simulator/block_provider.hpp"
#include "ombrelix/simulator/simulator_error.hpp"

namespace ombrelix::simulator {

struct SimulationTime {
    core::BlockNumber start_block;
    std::optional<core::BlockNumber> stop_block;  // inclusive; none: open-ended
    BlockProvider block_provider;                 // synthetic blocks unless a historical provider is given
    // Tells this time from every other: a time is never changed once a clock has read it, so clocks over one
    // stamp read the same times. No part of the value (not compared, not stored).
    core::InstanceStamp stamp{};

    // Synthetic blocks from `start` to `stop`.
    static SimulationTime make(std::uint64_t start, std::uint64_t stop);
    // The blocks current at two times of `provider`'s chain. A start before the provider's first block
    // starts at that block; a stop it cannot place fails ("Cannot get the stop block: ...").
    static Result<SimulationTime, SimulatorError> from_timestamps(const record::UtcDateTime& start,
                                                                  const std::optional<record::UtcDateTime>& stop,
                                                                  BlockProvider provider);

    // The provider's answers, errors included.
    Result<record::UtcDateTime, SimulatorError> timestamp_at(std::uint64_t block) const {
        return block_provider.timestamp(block);
    }
    Result<std::uint64_t, SimulatorError> block_at(const record::UtcDateTime& time) const {
        return block_provider.block_at(time);
    }
    // The same, a block or time the provider cannot place reading as its first time or first block.
    record::UtcDateTime timestamp_or_first(std::uint64_t block) const;
    std::uint64_t block_at_or_first(const record::UtcDateTime& time) const;
    // The time of the first block.
    record::UtcDateTime start_time() const { return timestamp_or_first(start_block.value); }
    // The stop block's number; none for an open-ended run.
    std::optional<std::uint64_t> stop_block_number() const {
        return stop_block ? std::optional<std::uint64_t>(stop_block->value) : std::nullopt;
    }

    // SimulationTime { start_block: BlockNumber(0), stop_block: Some(BlockNumber(10)), block_provider: ... }
    std::string debug_text() const;
    friend bool operator==(const SimulationTime&, const SimulationTime&) = default;
};

}  // namespace ombrelix::simulator
