/*
 * Fetches a pool's calls over a block range and dates each row with its block's time, with a
 * cached wrapper keyed by pool_range_arguments. The uncached path runs in a fixed order: it finds
 * the endpoint, checks the one missing-end case itself, and connects with the caller's stop token.
 * It then fetches the rows and stamps their block times over that same connection.
 */
#include "ombrelix/data/queries/uniswap_v3_pool_calls.hpp"

#include <utility>

#include "ombrelix/data/cache/cache_result.hpp"
#include "ombrelix/data/io/block_times.hpp"
#include "ombrelix/data/io/uniswap_v3_pool_calls.hpp"
#include "ombrelix/data/queries/pool_range_arguments.hpp"

namespace ombrelix::data::queries {

Result<PoolCallsList, Error> uniswap_v3_pool_calls_uncached(const DataSource& source, const simulator::Asset& contract,
                                                            const core::BlockNumberOrTimestamp& begin,
                                                            const std::optional<core::BlockNumberOrTimestamp>& end,
                                                            std::optional<std::uint32_t> limit,
                                                            std::optional<std::uint32_t> offset, std::stop_token stop) {
    // The endpoint is looked up first, so a source without the "grpc" table fails with that error
    // before any argument check runs.
    const EndpointDescriptor* endpoint = OMBRELIX_TRY(source.grpc_endpoint());
    // The fetch names a missing end after its bound type; the query's callers name the time they left out.
    if (!limit && !offset && begin.block_number() && !end) return err(Error("End timestamp must be provided"));
    const ClientSource connection = connect(*endpoint, CallLimits{std::move(stop), std::nullopt, std::nullopt});
    PoolCallsList rows =
        OMBRELIX_TRY(data::uniswap_v3_pool_calls(connection, contract.address, begin, end, limit, offset));
    // The block times are written into the rows in place through a span. If stamping fails, the
    // rows are dropped and the error is returned.
    OMBRELIX_TRY(stamp_block_times(connection, std::span(rows)));
    return rows;
}

Result<PoolCallsList, Error> uniswap_v3_pool_calls(const DalvorinClient& client, const simulator::Asset& contract,
                                                   const core::BlockNumberOrTimestamp& begin,
                                                   const std::optional<core::BlockNumberOrTimestamp>& end,
                                                   std::optional<std::uint32_t> limit,
                                                   std::optional<std::uint32_t> offset, std::stop_token stop) {
    // The lambda captures stop by reference and copies it into the uncached call. The cache
    // receives its own copy, so the same token governs both the cache step and the fetch.
    return cache_result<PoolCallsList>(
        client.cache_settings, "uniswap_v3_pool_calls", pool_range_arguments(contract, begin, end, limit, offset),
        [&] { return uniswap_v3_pool_calls_uncached(*client.data_source, contract, begin, end, limit, offset, stop); },
        stop);
}

}  // namespace ombrelix::data::queries
