/*
 * Answers block-time lookups by binary search over the fetched list. It falls back to the
 * synthetic chain while the list is empty, and uses spaced_time and spaced_blocks for blocks or
 * times past or between known entries.
 */
#include "ombrelix/simulator/dalvorin_block_provider.hpp"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "ombrelix/simulator/simulation_block_provider.hpp"

namespace ombrelix::simulator {

Result<record::UtcDateTime, SimulatorError> DalvorinBlockProvider::timestamp(std::uint64_t block) const {
    if (cache.empty()) return SimulationBlockProvider::timestamp(block);
    // lower_bound finds the first entry at or after the block. For example, with cache
    // [(100,t0),(105,t5)], block 103 lands on the 105 entry, and 100 becomes the lower neighbour,
    // spaced 3 blocks on.
    const auto next = std::lower_bound(cache.begin(), cache.end(), block,
                                       [](const CachedBlock& entry, std::uint64_t n) { return entry.first < n; });
    if (next != cache.end() && next->first == block) return next->second;
    if (next == cache.begin()) return err(SimulatorError::UnderRangeBlockRetrieve{});
    const CachedBlock& lower = *std::prev(next);
    const auto spaced = spaced_time(lower.second, block - lower.first, block);
    if (next == cache.end()) return spaced;
    // A gap in the list: the block cannot come after the next block that is known.
    if (!spaced.ok()) return next->second;
    return std::min(*spaced, next->second);
}

Result<std::uint64_t, SimulatorError> DalvorinBlockProvider::block_at(const record::UtcDateTime& time) const {
    if (cache.empty()) return SimulationBlockProvider::block_at(time);
    // upper_bound finds the first entry strictly after the time, so its predecessor is the latest
    // block at or before it.
    const auto after =
        std::upper_bound(cache.begin(), cache.end(), time,
                         [](const record::UtcDateTime& t, const CachedBlock& entry) { return t < entry.second; });
    if (after == cache.begin()) return err(SimulatorError::UnderRangeBlockRetrieve{});
    const CachedBlock& latest = *std::prev(after);
    // Inside the list, or exactly at the last time, the found block is the answer; only a time
    // past the last entry is extended.
    if (after != cache.end() || latest.second == time) return latest.first;
    const std::uint64_t steps = spaced_blocks(time, latest.second);
    // Capping at the room left keeps the sum from wrapping past the largest block number.
    const std::uint64_t room = std::numeric_limits<std::uint64_t>::max() - latest.first;
    return latest.first + std::min(steps, room);
}

std::uint64_t DalvorinBlockProvider::first_block() const { return cache.empty() ? 0 : cache.front().first; }

record::UtcDateTime DalvorinBlockProvider::first_timestamp() const {
    return cache.empty() ? kSyntheticGenesisTime : cache.front().second;
}

std::string DalvorinBlockProvider::debug_text() const {
    std::string out = "DalvorinBlockProvider { cache: [";
    for (std::size_t i = 0; i < cache.size(); ++i) {
        if (i > 0) out += ", ";
        out += fmt::format("({}, {})", cache[i].first, record::format_rfc3339(cache[i].second));
    }
    return out + "] }";
}

}  // namespace ombrelix::simulator
