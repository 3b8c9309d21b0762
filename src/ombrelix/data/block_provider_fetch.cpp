/*
 * Builds block providers from the Dalvorin data service. The interval's begin bound chooses a
 * query by number or by timestamp. The returned rows are then sorted by number, reduced to one row
 * per number and checked for times that never decrease. The resulting (number, time) list backs a
 * DalvorinBlockProvider. The two historical-range helpers wrap this in a SimulationTime, and the
 * stop token is passed down to the query.
 */
#include "ombrelix/data/block_provider_fetch.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "ombrelix/data/dalvorin_client.hpp"
#include "ombrelix/data/engine_queries/block_queries.hpp"

namespace ombrelix::data {
namespace {

using simulator::SimulatorError;

Result<BlockInfoList, SimulatorError> query_blocks(const DalvorinClient& client,
                                                   const core::BlockNumberOrTimestamp& begin,
                                                   const std::optional<core::BlockNumberOrTimestamp>& end,
                                                   std::stop_token stop) {
    // The kind of begin decides the query. An end bound of the other kind fails with
    // MismatchedBlockIntervalBounds, and a missing end is allowed.
    if (const core::BlockNumber* first = begin.block_number()) {
        if (end && !end->block_number()) return err(SimulatorError(SimulatorError::MismatchedBlockIntervalBounds{}));
        // Without an end bound the query has no upper limit.
        const auto last = end ? std::optional(end->block_number()->value) : std::nullopt;
        return engine_queries::blocks_by_number(client, first->value, last, std::move(stop));
    }
    if (end && !end->timestamp()) return err(SimulatorError(SimulatorError::MismatchedBlockIntervalBounds{}));
    const auto last = end ? std::optional(*end->timestamp()) : std::nullopt;
    // A begin that is not a block number is taken to be a timestamp and is dereferenced without a
    // further check.
    return engine_queries::blocks_by_timestamp(client, *begin.timestamp(), last, std::move(stop));
}

// The rows by number, each number once (its first row), with times that never fall.
Result<std::vector<simulator::CachedBlock>, SimulatorError> ordered_blocks(BlockInfoList rows) {
    // The sort is stable, so rows with the same number stay in service order and unique keeps the
    // first one returned.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const BlockInfo& a, const BlockInfo& b) { return a.number < b.number; });
    // After sorting, all rows sharing a number are adjacent, so unique removes every duplicate.
    rows.erase(std::unique(rows.begin(), rows.end(),
                           [](const BlockInfo& a, const BlockInfo& b) { return a.number == b.number; }),
               rows.end());
    std::vector<simulator::CachedBlock> blocks;
    blocks.reserve(rows.size());
    for (const BlockInfo& row : rows) {
        // Equal times pass. Block 10 at 12:00:05 followed by block 11 at 12:00:03 fails, and the
        // message names both blocks.
        if (!blocks.empty() && row.timestamp < blocks.back().second) {
            return err(SimulatorError::generic("Block times out of order: block " + std::to_string(row.number) +
                                               " at " + record::format_rfc3339(row.timestamp) + " before block " +
                                               std::to_string(blocks.back().first) + " at " +
                                               record::format_rfc3339(blocks.back().second)));
        }
        blocks.emplace_back(row.number, row.timestamp);
    }
    return blocks;
}

}  // namespace

Result<simulator::DalvorinBlockProvider, SimulatorError> fetch_blocks(
    const core::BlockNumberOrTimestamp& begin, const std::optional<core::BlockNumberOrTimestamp>& end,
    std::stop_token stop) {
    auto client = dalvorin_client();
    // A client failure is rewrapped as a Dalvorin error carrying only the message text.
    if (!client.ok()) return err(SimulatorError(SimulatorError::Dalvorin{Error(client.error().message())}));
    BlockInfoList rows = OMBRELIX_TRY(query_blocks(**client, begin, end, std::move(stop)));
    return simulator::DalvorinBlockProvider{OMBRELIX_TRY(ordered_blocks(std::move(rows)))};
}

Result<simulator::SimulationTime, SimulatorError> historical_block_range(std::uint64_t start, std::uint64_t stop,
                                                                         std::stop_token cancel) {
    // Fetching starts one block early so that the provider also holds the block before start.
    // Start 100 fetches 99 through stop, and start 0 fetches from 0.
    const core::BlockNumber first{start == 0 ? 0 : start - 1};
    auto provider =
        OMBRELIX_TRY(fetch_blocks(first, core::BlockNumberOrTimestamp(core::BlockNumber{stop}), std::move(cancel)));
    // The simulation itself still runs from start, not from the earlier first block.
    return simulator::SimulationTime{core::BlockNumber{start}, core::BlockNumber{stop}, std::move(provider)};
}

Result<simulator::SimulationTime, SimulatorError> historical_timestamp_range(const record::UtcDateTime& start,
                                                                             const record::UtcDateTime& stop,
                                                                             std::stop_token cancel) {
    // Timestamp bounds are passed through unchanged, and from_timestamps then builds the
    // SimulationTime from them and the provider.
    auto provider = OMBRELIX_TRY(fetch_blocks(start, core::BlockNumberOrTimestamp(stop), std::move(cancel)));
    return simulator::SimulationTime::from_timestamps(start, stop, std::move(provider));
}

}  // namespace ombrelix::data
