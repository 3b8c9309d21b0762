/*
 * Builds run spans either from block numbers over synthetic blocks, or from two times that a block
 * provider turns into blocks. The lookups ending in _or_first fall back on the provider's first
 * block or first time instead of failing, which is how a start before the chain's first block is
 * placed.
 */
#include "ombrelix/simulator/simulation_time.hpp"

#include <utility>

namespace ombrelix::simulator {

SimulationTime SimulationTime::make(std::uint64_t start, std::uint64_t stop) {
    return SimulationTime{core::BlockNumber{start}, core::BlockNumber{stop}, SimulationBlockProvider{}};
}

Result<SimulationTime, SimulatorError> SimulationTime::from_timestamps(const record::UtcDateTime& start,
                                                                       const std::optional<record::UtcDateTime>& stop,
                                                                       BlockProvider provider) {
    // The provider is moved in before any lookup, since both the start and the stop are found
    // through it.
    SimulationTime time{core::BlockNumber{}, std::nullopt, std::move(provider)};
    time.start_block.value = time.block_at_or_first(start);
    if (stop) {
        auto stop_block = time.block_at(*stop);
        if (!stop_block.ok()) {
            // A stop the provider cannot place fails the whole build, with the provider's error
            // text kept in the message.
            return err(SimulatorError::generic("Cannot get the stop block: " + stop_block.error().debug_text()));
        }
        time.stop_block = core::BlockNumber{*stop_block};
    }
    return time;
}

record::UtcDateTime SimulationTime::timestamp_or_first(std::uint64_t block) const {
    return block_provider.timestamp(block).value_or(block_provider.first_timestamp());
}

std::uint64_t SimulationTime::block_at_or_first(const record::UtcDateTime& time) const {
    return block_provider.block_at(time).value_or(block_provider.first_block());
}

std::string SimulationTime::debug_text() const {
    // A stop prints as Some(...), an open-ended run as None.
    const std::string stop = stop_block ? "Some(" + stop_block->debug_text() + ")" : "None";
    return "SimulationTime { start_block: " + start_block.debug_text() + ", stop_block: " + stop +
           ", block_provider: " + block_provider.debug_text() + " }";
}

}  // namespace ombrelix::simulator
