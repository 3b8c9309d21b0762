/*
 * Maps block numbers to timestamps and back on an evenly spaced synthetic chain that starts at
 * kSyntheticGenesisTime, each block kBlockSpacingSeconds after the previous one.
 */
#include "ombrelix/simulator/simulation_block_provider.hpp"

#include "ombrelix/core/signed_duration.hpp"

namespace ombrelix::simulator {

Result<record::UtcDateTime, SimulatorError> spaced_time(const record::UtcDateTime& base, std::uint64_t blocks,
                                                        std::uint64_t block) {
    // Counts above kMaxSpacedBlocks are refused as BlockNotFound naming the requested block, and
    // the nanoseconds carry over unchanged.
    if (blocks > kMaxSpacedBlocks) return err(SimulatorError::BlockNotFound{block});
    return record::UtcDateTime{base.seconds + static_cast<std::int64_t>(blocks) * kBlockSpacingSeconds, base.nanos};
}

std::uint64_t spaced_blocks(const record::UtcDateTime& later, const record::UtcDateTime& earlier) {
    const std::int64_t millis = core::SignedDuration::between(later, earlier).whole_milliseconds();
    // This rounds down to whole blocks and clamps non-positive gaps to zero. For example, a gap of
    // 2.5 spacings gives 2, and a gap of minus one spacing gives 0.
    return millis <= 0 ? 0 : static_cast<std::uint64_t>(millis / (kBlockSpacingSeconds * 1000));
}

Result<record::UtcDateTime, SimulatorError> SimulationBlockProvider::timestamp(std::uint64_t block) {
    return spaced_time(kSyntheticGenesisTime, block, block);
}

std::uint64_t SimulationBlockProvider::block_at(const record::UtcDateTime& time) {
    if (time.seconds < kSyntheticGenesisTime.seconds) return 0;
    return spaced_blocks(time, kSyntheticGenesisTime);
}

}  // namespace ombrelix::simulator
