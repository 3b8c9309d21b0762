#pragma once
// A pool's spot values (its exchange rates) for the data provider: over an interval as two columns, at given
// moments, and the block times of an interval. The rate query's failures, and a pool it does not know ("No
// data available for the given pool address"), are Generic errors; the block query's keep their own.
#include <cstdint>
#include <optional>
#include <stop_token>
#include <vector>

#include "ombrelix/base/result.hpp"
#include "ombrelix/core/block_number_or_timestamp.hpp"
#include "ombrelix/core/eth_addr.hpp"
#include "ombrelix/data/dalvorin_client.hpp"
#include "ombrelix/record/date_time.hpp"
#include "ombrelix/simulator/simulator_error.hpp"

namespace ombrelix::data::engine_queries {

struct SpotValues {
    std::vector<record::UtcDateTime> times;
    std::vector<double> values;  // values[i] is the rate at times[i]
};

// The rows of the cached exchange-rate query as columns, in its order.
Result<SpotValues, simulator::SimulatorError> get_spot_values(const DalvorinClient& client, const core::EthAddr& pool,
                                                              const core::BlockNumberOrTimestamp& begin,
                                                              const std::optional<core::BlockNumberOrTimestamp>& end,
                                                              std::optional<std::uint32_t> limit,
                                                              std::stop_token stop = {});

// The times of the blocks stamped `start` to `end`, in the block query's order.
Result<std::vector<record::UtcDateTime>, simulator::SimulatorError> get_timestamps_from_interval(
    const DalvorinClient& client, const record::UtcDateTime& start, const record::UtcDateTime& end,
    std::stop_token stop = {});

// The rate in force at each instant (rates_at_instants), from one query over the earliest instant to 100 s
// after the latest; no instants, no query.
Result<std::vector<double>, simulator::SimulatorError> get_spot_values_at_timestamps(
    const DalvorinClient& client, const core::EthAddr& pool, const std::vector<record::UtcDateTime>& instants,
    std::stop_token stop = {});

}  // namespace ombrelix::data::engine_queries
