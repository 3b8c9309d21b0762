/*
 * Resolves a pool's range bounds to block numbers, streams its exchange rates, cuts out the
 * offset/limit window and dates the rows that remain by their blocks. The client is built before
 * any bound is resolved, so a build failure comes first. Moment bounds are resolved through block
 * lookups on the same source.
 */
#include "ombrelix/data/io/uniswap_v3_pool_exchange_rates.hpp"

#include <cmath>
#include <limits>
#include <string>

#include "ombrelix/data/exchange_rate_points.hpp"
#include "ombrelix/data/io/block_fetches.hpp"
#include "ombrelix/data/io/block_times.hpp"
#include "ombrelix/data/io/query_errors.hpp"
#include "ombrelix/data/tables/pool_info_lookup.hpp"

namespace ombrelix::data {
namespace {

using Lookup = Result<OptionalBlockInfo, Error> (*)(const ClientSource&, const record::UtcDateTime&);

// The block of a bound: a number as it is, a moment through `lookup`.
Result<std::uint32_t, Error> bound_block(const ClientSource& source, const core::BlockNumberOrTimestamp& bound,
                                         Lookup lookup) {
    // A number bound is only narrowed, with no lookup; only a moment bound costs a service call.
    if (const core::BlockNumber* number = bound.block_number()) {
        if (number->value > std::numeric_limits<std::uint32_t>::max())
            return err(Error("Block number " + std::to_string(number->value) + " does not fit in 32 bits"));
        return static_cast<std::uint32_t>(number->value);
    }
    const OptionalBlockInfo block = OMBRELIX_TRY(lookup(source, *bound.timestamp()));
    // When the lookup names no block, the error text carries the moment's whole seconds.
    if (!block) return err(no_block_for_timestamp_error(*bound.timestamp()));
    return static_cast<std::uint32_t>(block->number);
}

Result<std::vector<UniswapV3PoolExchangeRateRowData>, Error> streamed_rates(
    const GrpcDataClient& client, const protocols_v1::GetExchangeRatesRequest& request, double factor) {
    auto service = client.uniswap_v3_service_client();
    if (!service) return err(grpc_status_error(service.error()));
    auto stream = service->get_exchange_rates(request);
    if (!stream) return err(grpc_status_error(DataIoError::Status{std::move(stream).error()}));
    std::vector<UniswapV3PoolExchangeRateRowData> rows;
    for (;;) {
        auto message = stream->next();
        if (!message) return err(stream_error(message.error()));
        if (!*message) return rows;
        // The sqrt-price bytes are converted with the scale 0x1p96 (2^96) and the pool's decimals
        // factor.
        const double rate = sqrt_price_bytes_to_exchange_rate((*message)->sqrt_price_x96, 0x1p96, factor);
        // Each row starts at the epoch; stamp_block_times replaces that time after the window is
        // cut.
        rows.push_back({record::UtcDateTime{}, (*message)->block_number, rate});
    }
}

// The rows from position `offset` on, at most `limit` of them.
void keep_window(std::vector<UniswapV3PoolExchangeRateRowData>& rows, std::optional<std::uint32_t> limit,
                 std::optional<std::uint32_t> offset) {
    // Example: 10 rows, offset 3, limit 4 give first = 3 and count = min(4, 7) = 4, which keeps
    // rows 3 to 6. An offset of 12 clamps first to 10 and leaves nothing. An absent limit counts
    // as the 32-bit maximum.
    const std::size_t first = std::min<std::size_t>(offset.value_or(0), rows.size());
    const std::size_t count =
        std::min<std::size_t>(limit.value_or(std::numeric_limits<std::uint32_t>::max()), rows.size() - first);
    // The tail is erased first, so first + count still indexes the vector before anything shifts.
    rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(first + count), rows.end());
    rows.erase(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(first));
}

}  // namespace

Result<OptionalExchangeRateList, Error> pool_exchange_rate_rows(const ClientSource& source,
                                                                const core::EthAddr& contract,
                                                                const core::BlockNumberOrTimestamp& begin,
                                                                const std::optional<core::BlockNumberOrTimestamp>& end,
                                                                std::optional<std::uint32_t> limit,
                                                                std::optional<std::uint32_t> offset) {
    const GrpcDataClient* client = OMBRELIX_TRY(source.shared_grpc_client());
    protocols_v1::GetExchangeRatesRequest request;
    request.pool_address.assign(contract.bytes.begin(), contract.bytes.end());
    request.start_block = OMBRELIX_TRY(bound_block(source, begin, last_block_before_timestamp));
    // With no end, end_block is left unset in the request.
    if (end) request.end_block = OMBRELIX_TRY(bound_block(source, *end, first_block_after_timestamp));

    const std::optional<UniswapV3PoolInfo> pool = OMBRELIX_TRY(uniswap_v3_pool_info(contract));
    if (!pool) return OptionalExchangeRateList();
    // Casting to int makes the exponent signed: 18 and 6 decimals give 10^12, and 6 and 18 give
    // 10^-12.
    const double factor =
        std::pow(10.0, static_cast<int>(pool->token0_decimals) - static_cast<int>(pool->token1_decimals));

    std::vector<UniswapV3PoolExchangeRateRowData> rows = OMBRELIX_TRY(streamed_rates(*client, request, factor));
    // The window is cut before the rows are stamped, so the block fetch covers only the kept rows,
    // and an empty window sends no fetch.
    keep_window(rows, limit, offset);
    OMBRELIX_TRY(stamp_block_times(source, std::span(rows)));
    return OptionalExchangeRateList(std::move(rows));
}

}  // namespace ombrelix::data
