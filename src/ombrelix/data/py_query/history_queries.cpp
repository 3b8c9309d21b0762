/*
 * Wraps the pool-history and spot-value queries as data-provider bodies. Each body forwards its
 * arguments unchanged to one query, moves the stop token into it, and returns the answer as it is
 * or a failure named after the query. Most bodies hand the query's result to as_provider_result,
 * which picks the query_failure overload by error type. With an engine error, that error stays the
 * failure's source; with a data query's error, only its message is kept. The exchange-rate body
 * unwraps by hand because its query can succeed with no result set, and its failure keeps the
 * causes.
 */
#include "ombrelix/data/py_query/history_queries.hpp"

#include <utility>

#include "ombrelix/data/engine_queries/get_pool_info.hpp"
#include "ombrelix/data/py_query/query_failure.hpp"
#include "ombrelix/data/queries/uniswap_v3_pool_calls.hpp"
#include "ombrelix/data/queries/uniswap_v3_pool_exchange_rate.hpp"

namespace ombrelix::data {

Result<PoolCallsList, Error> py_query_uniswap_v3_pool_calls(const DalvorinClient& client,
                                                            const simulator::Asset& contract,
                                                            const core::BlockNumberOrTimestamp& begin,
                                                            const std::optional<core::BlockNumberOrTimestamp>& end,
                                                            std::optional<std::uint32_t> limit,
                                                            std::optional<std::uint32_t> offset, std::stop_token stop) {
    // The text "uniswap_v3_pool_calls" is what follows "Error in " in every failure this method
    // gives, so renaming it changes those messages.
    return as_provider_result("uniswap_v3_pool_calls", queries::uniswap_v3_pool_calls(client, contract, begin, end,
                                                                                      limit, offset, std::move(stop)));
}

Result<std::vector<UniswapV3PoolExchangeRateRowData>, Error> py_query_uniswap_v3_pool_exchange_rate(
    const DalvorinClient& client, const simulator::Asset& contract, const core::BlockNumberOrTimestamp& begin,
    const std::optional<core::BlockNumberOrTimestamp>& end, std::optional<std::uint32_t> limit,
    std::optional<std::uint32_t> offset, std::stop_token stop) {
    // Named once so that both failure forms below spell the query the same way.
    constexpr std::string_view kQuery = "uniswap_v3_pool_exchange_rate";
    auto rows = queries::uniswap_v3_pool_exchange_rate(client, contract, begin, end, limit, offset, std::move(stop));
    // Unlike the other bodies, a failed query keeps its causes: full_chain puts the error's
    // message and every cause into the text.
    if (!rows) return err(query_failure_with_causes(kQuery, rows.error()));
    // A success holding an empty optional, which is a pool the query does not know, becomes the
    // separate failure "Error in uniswap_v3_pool_exchange_rate()", with no colon and no text.
    if (!*rows) return err(no_result_failure(kQuery));
    // Both layers are now known to be present, the outer result and the inner optional, so the
    // vector of rows is moved out rather than copied.
    return std::move(**rows);
}

Result<engine_queries::SpotValues, Error> py_query_get_spot_values(
    const DalvorinClient& client, const core::EthAddr& pool, const core::BlockNumberOrTimestamp& begin,
    const std::optional<core::BlockNumberOrTimestamp>& end, std::optional<std::uint32_t> limit, std::stop_token stop) {
    return as_provider_result("get_spot_values",
                              engine_queries::get_spot_values(client, pool, begin, end, limit, std::move(stop)));
}

// Both ends go to the engine query as given; this layer makes no check that start comes before
// end.
Result<std::vector<record::UtcDateTime>, Error> py_query_get_timestamps_from_interval(const DalvorinClient& client,
                                                                                      const record::UtcDateTime& start,
                                                                                      const record::UtcDateTime& end,
                                                                                      std::stop_token stop) {
    return as_provider_result("get_timestamps_from_interval",
                              engine_queries::get_timestamps_from_interval(client, start, end, std::move(stop)));
}

Result<std::vector<double>, Error> py_query_get_spot_values_at_timestamps(
    const DalvorinClient& client, const core::EthAddr& pool, const std::vector<record::UtcDateTime>& instants,
    std::stop_token stop) {
    return as_provider_result("get_spot_values_at_timestamps",
                              engine_queries::get_spot_values_at_timestamps(client, pool, instants, std::move(stop)));
}

// The four token texts reach get_pool_info untouched, with no parsing here. A text the query
// rejects fails with that query's own message after "Error in get_pool_info: ".
Result<record::Value, Error> py_query_get_pool_info(const DalvorinClient& client, std::string_view token0,
                                                    std::string_view token1, std::string_view token0_address,
                                                    std::string_view token1_address, std::stop_token stop) {
    return as_provider_result("get_pool_info", engine_queries::get_pool_info(client, token0, token1, token0_address,
                                                                             token1_address, std::move(stop)));
}

}  // namespace ombrelix::data
