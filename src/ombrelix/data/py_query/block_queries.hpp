#pragma once
// The bodies of the data provider's block methods, on Ethereum alone (a method only checks the blockchain it
// is given). A failure reads "Error in blocks query: " and the engine error's text.
#include <cstdint>
#include <optional>
#include <stop_token>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/data/cache/cache_result_types.hpp"
#include "ombrelix/data/dalvorin_client.hpp"
#include "ombrelix/record/date_time.hpp"

namespace ombrelix::data {

Result<BlockInfoList, Error> py_query_blocks_by_number(const DalvorinClient& client, std::uint64_t begin,
                                                       std::optional<std::uint64_t> end, std::stop_token stop = {});

Result<BlockInfoList, Error> py_query_blocks_by_timestamp(const DalvorinClient& client,
                                                          const record::UtcDateTime& begin,
                                                          const std::optional<record::UtcDateTime>& end,
                                                          std::stop_token stop = {});

}  // namespace ombrelix::data
