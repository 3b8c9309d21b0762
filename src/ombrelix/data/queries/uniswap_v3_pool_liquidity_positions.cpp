/*
 * Fetches a pool's liquidity positions at one block, given either by number or by a moment. Each
 * form goes through the call cache under its own name. The by-number path narrows the number to
 * the service's 32-bit field. The by-timestamp path narrows the moment to 32-bit seconds, asks the
 * shared gRPC client for the last block before it, and fetches the positions at that block over
 * the same connection.
 */
#include "ombrelix/data/queries/uniswap_v3_pool_liquidity_positions.hpp"

#include <string>
#include <utility>

#include "ombrelix/data/cache/cache_result.hpp"
#include "ombrelix/data/grpc/block_service_calls.hpp"
#include "ombrelix/data/io/client_source.hpp"
#include "ombrelix/data/io/query_errors.hpp"
#include "ombrelix/data/io/service_fields.hpp"
#include "ombrelix/data/io/uniswap_v3_pool_liquidity_positions.hpp"

namespace ombrelix::data::queries {

Result<LiquidityPositionsList, Error> uniswap_v3_pool_liquidity_positions_by_number_uncached(
    const DataSource& source, const simulator::Asset& contract, std::uint64_t at, std::stop_token stop) {
    const EndpointDescriptor* endpoint = OMBRELIX_TRY(source.grpc_endpoint());
    // The narrowing happens before connecting. A number above 4294967295, such as 5000000000, does
    // not fit the uint32_t result and is refused without any call being made.
    const std::uint32_t block = OMBRELIX_TRY(block_number_field(at));
    const ClientSource connection = connect(*endpoint, CallLimits{std::move(stop), std::nullopt, std::nullopt});
    return uniswap_v3_pool_liquidity_positions(connection, contract.address, block);
}

Result<LiquidityPositionsList, Error> uniswap_v3_pool_liquidity_positions_by_timestamp_uncached(
    const DataSource& source, const simulator::Asset& contract, const record::UtcDateTime& at, std::stop_token stop) {
    const EndpointDescriptor* endpoint = OMBRELIX_TRY(source.grpc_endpoint());
    // The moment becomes whole seconds that must fit in 32 bits; otherwise the query fails here,
    // before any connection.
    const std::uint32_t seconds = OMBRELIX_TRY(timestamp_field(at));
    const ClientSource connection = connect(*endpoint, CallLimits{std::move(stop), std::nullopt, std::nullopt});
    // The block lookup needs the connection's shared client, and a failure to obtain it ends the
    // query.
    const GrpcDataClient* client = OMBRELIX_TRY(connection.shared_grpc_client());
    auto answer = get_last_block_before_timestamp(*client, seconds);
    // A non-OK gRPC status of the block lookup is converted into an Error.
    if (!answer.ok()) return err(grpc_status_error(answer.error()));
    // A successful answer with no block is still an error, and its text names the moment that was
    // asked for.
    if (!answer.value().block) return err(no_block_before_timestamp_error(at));
    // The block number from the answer is used directly, over the same connection that served the
    // lookup.
    return uniswap_v3_pool_liquidity_positions(connection, contract.address, answer.value().block->number);
}

Result<LiquidityPositionsList, Error> uniswap_v3_pool_liquidity_positions_by_number(const DalvorinClient& client,
                                                                                    const simulator::Asset& contract,
                                                                                    std::uint64_t at,
                                                                                    std::stop_token stop) {
    // The block number is written in decimal, so 17000000 gives ", at = 17000000" after the
    // contract text.
    const std::string arguments = "contract = " + contract.debug_text() + ", at = " + std::to_string(at);
    return cache_result<LiquidityPositionsList>(
        client.cache_settings, "uniswap_v3_pool_liquidity_positions_by_number", arguments,
        [&] { return uniswap_v3_pool_liquidity_positions_by_number_uncached(*client.data_source, contract, at, stop); },
        stop);
}

Result<LiquidityPositionsList, Error> uniswap_v3_pool_liquidity_positions_by_timestamp(const DalvorinClient& client,
                                                                                       const simulator::Asset& contract,
                                                                                       const record::UtcDateTime& at,
                                                                                       std::stop_token stop) {
    // The moment is written with format_utc_text. Because the two forms are cached under different
    // names, a number and a time never share an entry.
    const std::string arguments = "contract = " + contract.debug_text() + ", at = " + record::format_utc_text(at);
    return cache_result<LiquidityPositionsList>(
        client.cache_settings, "uniswap_v3_pool_liquidity_positions_by_timestamp", arguments,
        [&] {
            return uniswap_v3_pool_liquidity_positions_by_timestamp_uncached(*client.data_source, contract, at, stop);
        },
        stop);
}

}  // namespace ombrelix::data::queries
