/*
 * Turns one block fetch over an interval into a map from block number to time; a block streamed
 * twice keeps its first time, since emplace never overwrites.
 */
#include "ombrelix/data/io/block_times.hpp"

#include "ombrelix/data/io/block_fetches.hpp"

namespace ombrelix::data {

Result<BlockTimes, Error> block_times(const ClientSource& source, std::uint64_t lowest, std::uint64_t highest) {
    const BlockInfoList blocks = OMBRELIX_TRY(blocks_from_interval(source, lowest, highest));
    BlockTimes times;
    times.reserve(blocks.size());
    for (const BlockInfo& block : blocks) times.emplace(block.number, block.timestamp);
    return times;
}

}  // namespace ombrelix::data
