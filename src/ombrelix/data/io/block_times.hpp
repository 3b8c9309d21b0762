#pragma once
// Rows of the data service (pool calls, exchange rates) carry a block but no time: each gets its block's
// time from one block fetch over the rows' lowest to highest block, on the query call's client source. No
// rows, no fetch. A block the fetch leaves out fails with "No block time for block N"; the fetch's failures
// are the block fetches' ("gRPC error: ...", "stream error: ...").
#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/data/io/client_source.hpp"
#include "ombrelix/record/date_time.hpp"

namespace ombrelix::data {

using BlockTimes = std::unordered_map<std::uint64_t, record::UtcDateTime>;

// The times of the blocks `lowest` to `highest`.
Result<BlockTimes, Error> block_times(const ClientSource& source, std::uint64_t lowest, std::uint64_t highest);

// Sets the `timestamp` of every row from its `block_number`.
template <class Row>
Result<void, Error> stamp_block_times(const ClientSource& source, std::span<Row> rows) {
    if (rows.empty()) return {};
    std::uint64_t lowest = rows.front().block_number;
    std::uint64_t highest = lowest;
    for (const Row& row : rows) {
        lowest = std::min(lowest, row.block_number);
        highest = std::max(highest, row.block_number);
    }
    const BlockTimes times = OMBRELIX_TRY(block_times(source, lowest, highest));
    for (Row& row : rows) {
        const auto found = times.find(row.block_number);
        if (found == times.end()) return err(Error("No block time for block " + std::to_string(row.block_number)));
        row.timestamp = found->second;
    }
    return {};
}

}  // namespace ombrelix::data
