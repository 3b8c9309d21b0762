#pragma once
// Synthetic blocks: block 0 at the time of the chain's first block, then one block every 12 seconds. The
// same spacing extends a historical block list past its last block.
#include <cstdint>
#include <string>

#include "ombrelix/base/result.hpp"
#include "ombrelix/record/date_time.hpp"
#include "ombrelix/simulator/simulator_error.hpp"

namespace ombrelix::simulator {

// 2015-07-30T15:26:13Z, the time of block 0.
inline constexpr record::UtcDateTime kSyntheticGenesisTime{1438269973, 0};
inline constexpr std::int64_t kBlockSpacingSeconds = 12;
// The largest block number, or distance in blocks, the spacing arithmetic accepts.
inline constexpr std::uint64_t kMaxSpacedBlocks = 2'147'483'647;

// The time `blocks` blocks after `base`; past kMaxSpacedBlocks, BlockNotFound(`block`) names the block
// that was asked for.
Result<record::UtcDateTime, SimulatorError> spaced_time(const record::UtcDateTime& base, std::uint64_t blocks,
                                                        std::uint64_t block);
// Whole blocks from `earlier` to `later` (not before it): whole milliseconds divided by the spacing.
std::uint64_t spaced_blocks(const record::UtcDateTime& later, const record::UtcDateTime& earlier);

struct SimulationBlockProvider {
    // The reference time plus 12 s per block; BlockNotFound above kMaxSpacedBlocks.
    static Result<record::UtcDateTime, SimulatorError> timestamp(std::uint64_t block);
    // 0 before the reference time (compared to the second), else whole 12 s steps after it.
    static std::uint64_t block_at(const record::UtcDateTime& time);

    std::string debug_text() const { return "SimulationBlockProvider"; }
    friend bool operator==(const SimulationBlockProvider&, const SimulationBlockProvider&) = default;
};

}  // namespace ombrelix::simulator
