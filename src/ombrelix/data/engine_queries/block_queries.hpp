#pragma once
// The block queries as the simulator calls them: always on Ethereum, failures as the simulator's Generic
// error holding the data library's ("Generic error: gRPC configuration missing").
#include <cstdint>
#include <optional>
#include <stop_token>

#include "ombrelix/base/result.hpp"
#include "ombrelix/data/cache/cache_result_types.hpp"
#include "ombrelix/data/dalvorin_client.hpp"
#include "ombrelix/record/date_time.hpp"
#include "ombrelix/simulator/simulator_error.hpp"

namespace ombrelix::data::engine_queries {

Result<BlockInfoList, simulator::SimulatorError> blocks_by_number(const DalvorinClient& client, std::uint64_t begin,
                                                                  std::optional<std::uint64_t> end,
                                                                  std::stop_token stop = {});
Result<BlockInfoList, simulator::SimulatorError> blocks_by_timestamp(const DalvorinClient& client,
                                                                     const record::UtcDateTime& begin,
                                                                     const std::optional<record::UtcDateTime>& end,
                                                                     std::stop_token stop = {});
// The last block before `at`; none is the failure "No block found before timestamp 2020-01-01 00:00:00 UTC".
Result<BlockInfo, simulator::SimulatorError> block_before_timestamp(const DalvorinClient& client,
                                                                    const record::UtcDateTime& at,
                                                                    std::stop_token stop = {});

}  // namespace ombrelix::data::engine_queries
