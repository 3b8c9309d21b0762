#pragma once
// The bodies of the data provider's methods over a pool's history: its recorded calls ("Error in
// uniswap_v3_pool_calls: " and the query's own message), its exchange rates ("Error in
// uniswap_v3_pool_exchange_rate: " and the query's message with its causes; "Error in
// uniswap_v3_pool_exchange_rate()" for a pool the query does not know) and its spot values ("Error in
// get_spot_values: ", "Error in get_spot_values_at_timestamps: ", "Error in get_timestamps_from_interval: ",
// then the engine error's text).
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string_view>
#include <vector>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/core/block_number_or_timestamp.hpp"
#include "ombrelix/data/cache/cache_result_types.hpp"
#include "ombrelix/data/dalvorin_client.hpp"
#include "ombrelix/data/engine_queries/spot_values.hpp"
#include "ombrelix/record/value.hpp"
#include "ombrelix/simulator/asset.hpp"

namespace ombrelix::data {

Result<PoolCallsList, Error> py_query_uniswap_v3_pool_calls(
    const DalvorinClient& client, const simulator::Asset& contract, const core::BlockNumberOrTimestamp& begin,
    const std::optional<core::BlockNumberOrTimestamp>& end, std::optional<std::uint32_t> limit,
    std::optional<std::uint32_t> offset, std::stop_token stop = {});

Result<std::vector<UniswapV3PoolExchangeRateRowData>, Error> py_query_uniswap_v3_pool_exchange_rate(
    const DalvorinClient& client, const simulator::Asset& contract, const core::BlockNumberOrTimestamp& begin,
    const std::optional<core::BlockNumberOrTimestamp>& end, std::optional<std::uint32_t> limit,
    std::optional<std::uint32_t> offset, std::stop_token stop = {});

Result<engine_queries::SpotValues, Error> py_query_get_spot_values(
    const DalvorinClient& client, const core::EthAddr& pool, const core::BlockNumberOrTimestamp& begin,
    const std::optional<core::BlockNumberOrTimestamp>& end, std::optional<std::uint32_t> limit,
    std::stop_token stop = {});

Result<std::vector<record::UtcDateTime>, Error> py_query_get_timestamps_from_interval(const DalvorinClient& client,
                                                                                      const record::UtcDateTime& start,
                                                                                      const record::UtcDateTime& end,
                                                                                      std::stop_token stop = {});

Result<std::vector<double>, Error> py_query_get_spot_values_at_timestamps(
    const DalvorinClient& client, const core::EthAddr& pool, const std::vector<record::UtcDateTime>& instants,
    std::stop_token stop = {});

// The pool a token pair's calibration uses ("Error in get_pool_info: " and the engine error's text).
Result<record::Value, Error> py_query_get_pool_info(const DalvorinClient& client, std::string_view token0,
                                                    std::string_view token1, std::string_view token0_address,
                                                    std::string_view token1_address, std::stop_token stop = {});

}  // namespace ombrelix::data
