/*
 * Fetches a pool's exchange rates over a range through the call cache. It uses the same argument
 * text as the pool-calls query, so only the query name separates the two caches. It makes no
 * argument checks of its own and stamps no block times on the rows.
 */
#include "ombrelix/data/queries/uniswap_v3_pool_exchange_rate.hpp"

#include <utility>

#include "ombrelix/data/cache/cache_result.hpp"
#include "ombrelix/data/io/uniswap_v3_pool_exchange_rates.hpp"
#include "ombrelix/data/queries/pool_range_arguments.hpp"

namespace ombrelix::data::queries {

Result<OptionalExchangeRateList, Error> uniswap_v3_pool_exchange_rate_uncached(
    const DataSource& source, const simulator::Asset& contract, const core::BlockNumberOrTimestamp& begin,
    const std::optional<core::BlockNumberOrTimestamp>& end, std::optional<std::uint32_t> limit,
    std::optional<std::uint32_t> offset, std::stop_token stop) {
    // The endpoint lookup comes before the connection, so a source without the "grpc" table fails
    // before anything is opened.
    const EndpointDescriptor* endpoint = OMBRELIX_TRY(source.grpc_endpoint());
    const ClientSource connection = connect(*endpoint, CallLimits{std::move(stop), std::nullopt, std::nullopt});
    // The fetch's answer is returned as it is, including an empty optional for an unknown pool.
    return pool_exchange_rate_rows(connection, contract.address, begin, end, limit, offset);
}

Result<OptionalExchangeRateList, Error> uniswap_v3_pool_exchange_rate(
    const DalvorinClient& client, const simulator::Asset& contract, const core::BlockNumberOrTimestamp& begin,
    const std::optional<core::BlockNumberOrTimestamp>& end, std::optional<std::uint32_t> limit,
    std::optional<std::uint32_t> offset, std::stop_token stop) {
    // pool_range_arguments gives identical argument text for both pool range queries, so the name
    // "uniswap_v3_pool_exchange_rate" is what keeps these entries apart.
    return cache_result<OptionalExchangeRateList>(
        client.cache_settings, "uniswap_v3_pool_exchange_rate",
        pool_range_arguments(contract, begin, end, limit, offset),
        [&] {
            return uniswap_v3_pool_exchange_rate_uncached(*client.data_source, contract, begin, end, limit, offset,
                                                          stop);
        },
        stop);
}

}  // namespace ombrelix::data::queries
