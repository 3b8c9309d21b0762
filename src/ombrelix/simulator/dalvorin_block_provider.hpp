#pragma once
// The real blocks of a historical run, fetched once before the run and then only read. Lookups answer from
// the list, extend it past its last block at the synthetic 12 s spacing, and follow the synthetic chain
// while the list is empty.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ombrelix/base/result.hpp"
#include "ombrelix/record/date_time.hpp"
#include "ombrelix/simulator/simulator_error.hpp"

namespace ombrelix::simulator {

// A fetched block: its number and its time.
using CachedBlock = std::pair<std::uint64_t, record::UtcDateTime>;

struct DalvorinBlockProvider {
    // As the block query returned them: ascending block numbers, and so ascending times. Not re-sorted.
    std::vector<CachedBlock> cache;

    // A cached block's time. Before the first block: UnderRangeBlockRetrieve. Past the last block: its
    // time plus 12 s per block (BlockNotFound past 2^31 - 1 blocks). A block missing inside the list: the
    // nearest lower block's time plus 12 s per block, but never after the next cached block's time.
    Result<record::UtcDateTime, SimulatorError> timestamp(std::uint64_t block) const;
    // The block current at a time: the latest block not after it. Before the first time:
    // UnderRangeBlockRetrieve. Past the last time: whole 12 s steps after the last block, saturating.
    Result<std::uint64_t, SimulatorError> block_at(const record::UtcDateTime& time) const;
    // The first cached block and its time (the synthetic block 0 and its time while the list is empty).
    std::uint64_t first_block() const;
    record::UtcDateTime first_timestamp() const;

    // DalvorinBlockProvider { cache: [(100, 2015-07-30T15:26:13Z), ...] }
    std::string debug_text() const;
    friend bool operator==(const DalvorinBlockProvider&, const DalvorinBlockProvider&) = default;
};

}  // namespace ombrelix::simulator
