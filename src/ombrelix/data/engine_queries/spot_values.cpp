/*
 * Turns the cached exchange-rate query into the shapes the data provider asks for. pool_rates runs
 * the query and treats an absent answer as a failure. get_spot_values splits its rows into time
 * and rate columns. get_spot_values_at_timestamps runs one query spanning all requested instants
 * and picks a rate for each with rates_at_instants. get_timestamps_from_interval lists block times
 * through the simulator-facing block query.
 */
#include "ombrelix/data/engine_queries/spot_values.hpp"

#include <algorithm>
#include <utility>

#include "ombrelix/data/engine_queries/block_queries.hpp"
#include "ombrelix/data/engine_queries/engine_result.hpp"
#include "ombrelix/data/exchange_rate_points.hpp"
#include "ombrelix/data/queries/uniswap_v3_pool_exchange_rate.hpp"

namespace ombrelix::data::engine_queries {
namespace {

using simulator::SimulatorError;

Result<std::vector<UniswapV3PoolExchangeRateRowData>, SimulatorError> pool_rates(
    const DalvorinClient& client, const core::EthAddr& pool, const core::BlockNumberOrTimestamp& begin,
    const std::optional<core::BlockNumberOrTimestamp>& end, std::optional<std::uint32_t> limit, std::stop_token stop) {
    OptionalExchangeRateList rows = OMBRELIX_TRY(as_engine_result(queries::uniswap_v3_pool_exchange_rate(
        client, simulator::Asset{pool}, begin, end, limit, std::nullopt, std::move(stop))));
    // An absent answer means the query does not know the pool. An empty list, by contrast, passes
    // through and gives empty columns.
    if (!rows) return err(SimulatorError::generic("No data available for the given pool address"));
    return std::move(*rows);
}

}  // namespace

Result<SpotValues, SimulatorError> get_spot_values(const DalvorinClient& client, const core::EthAddr& pool,
                                                   const core::BlockNumberOrTimestamp& begin,
                                                   const std::optional<core::BlockNumberOrTimestamp>& end,
                                                   std::optional<std::uint32_t> limit, std::stop_token stop) {
    const auto rows = OMBRELIX_TRY(pool_rates(client, pool, begin, end, limit, std::move(stop)));
    SpotValues columns;
    // Both columns are reserved to the row count and filled in one pass in row order.
    columns.times.reserve(rows.size());
    columns.values.reserve(rows.size());
    for (const auto& row : rows) {
        columns.times.push_back(row.timestamp);
        columns.values.push_back(row.exchange_rate);
    }
    return columns;
}

Result<std::vector<record::UtcDateTime>, SimulatorError> get_timestamps_from_interval(const DalvorinClient& client,
                                                                                      const record::UtcDateTime& start,
                                                                                      const record::UtcDateTime& end,
                                                                                      std::stop_token stop) {
    // The end is passed as a present optional, so the interval is always closed at `end`.
    const BlockInfoList blocks = OMBRELIX_TRY(blocks_by_timestamp(client, start, end, std::move(stop)));
    std::vector<record::UtcDateTime> times;
    times.reserve(blocks.size());
    for (const BlockInfo& block : blocks) times.push_back(block.timestamp);
    return times;
}

Result<std::vector<double>, SimulatorError> get_spot_values_at_timestamps(
    const DalvorinClient& client, const core::EthAddr& pool, const std::vector<record::UtcDateTime>& instants,
    std::stop_token stop) {
    // Returning early makes no query and keeps minmax_element off an empty range, whose results
    // could not be dereferenced.
    if (instants.empty()) return std::vector<double>();
    // minmax_element finds the earliest and latest in one pass, so the instants need not be
    // sorted.
    const auto [earliest, latest] = std::minmax_element(instants.begin(), instants.end());
    // Nanoseconds are kept: a latest instant of 1,700,000,000 s gives an end of 1,700,000,100 s.
    const record::UtcDateTime end{latest->seconds + 100, latest->nanos};
    const auto rows = OMBRELIX_TRY(pool_rates(client, pool, core::BlockNumberOrTimestamp{*earliest},
                                              core::BlockNumberOrTimestamp{end}, std::nullopt, std::move(stop)));
    // Answers follow the order of `instants`. Each instant gets the last rate at or before it, or
    // the earliest row's rate when it precedes every row. With no rows, every answer is NaN.
    return rates_at_instants(rows, instants);
}

}  // namespace ombrelix::data::engine_queries
