#pragma once
// Loading the real blocks of a historical run: one cached block query for the whole interval, the rows
// made the list of a DalvorinBlockProvider. The loads block: run them as tasks of the simulator runtime and
// pass the task's cancel token as `stop`.
#include <cstdint>
#include <optional>
#include <stop_token>

#include "ombrelix/base/result.hpp"
#include "ombrelix/core/block_number_or_timestamp.hpp"
#include "ombrelix/record/date_time.hpp"
#include "ombrelix/simulator/dalvorin_block_provider.hpp"
#include "ombrelix/simulator/simulation_time.hpp"
#include "ombrelix/simulator/simulator_error.hpp"

namespace ombrelix::data {

// The blocks from `begin` to `end` (both block numbers or both times; an absent end reads as far as the
// service goes), sorted by number, a repeated number kept once (its first row). In this order: no
// process-wide client: Dalvorin with its text; bounds of two kinds: MismatchedBlockIntervalBounds, nothing
// asked; a query failure: Generic with its text; times that fall as numbers rise: Generic "Block times out of
// order: block 8 at <time> before block 7 at <time>" (the lookups bisect both ways).
Result<simulator::DalvorinBlockProvider, simulator::SimulatorError> fetch_blocks(
    const core::BlockNumberOrTimestamp& begin, const std::optional<core::BlockNumberOrTimestamp>& end,
    std::stop_token stop = {});

// A historical run over blocks `start` to `stop`: their blocks and the block before `start` (whose time the
// price processes read), from 0 when `start` is 0.
Result<simulator::SimulationTime, simulator::SimulatorError> historical_block_range(std::uint64_t start,
                                                                                    std::uint64_t stop,
                                                                                    std::stop_token cancel = {});

// A historical run between two times: their blocks, the first and stop blocks found in them
// (SimulationTime::from_timestamps).
Result<simulator::SimulationTime, simulator::SimulatorError> historical_timestamp_range(
    const record::UtcDateTime& start, const record::UtcDateTime& stop, std::stop_token cancel = {});

}  // namespace ombrelix::data
