/*
 * Runs the block queries. An uncached form opens its own client source from the data-source
 * configuration and calls one fetch from io/block_fetches. A cached form puts cache_result in
 * front of it, keyed by the call name and an argument text built here. The argument builders share
 * chain_arg and end_arg, so each text starts with the blockchain and any end reads Some(..) or
 * None. on_call_source is the one place that reads the endpoint and connects, so every uncached
 * query fails the same way when the configuration lacks one.
 */
#include "ombrelix/data/queries/block_queries.hpp"

#include "ombrelix/core/block_number_or_timestamp.hpp"
#include "ombrelix/data/cache/cache_result.hpp"
#include "ombrelix/data/io/block_fetches.hpp"

namespace ombrelix::data::queries {

namespace {

std::string chain_arg(Blockchain blockchain) { return "blockchain = " + std::string(blockchain_text(blockchain)); }

std::string end_arg(const std::optional<std::string>& end) {
    // For example, std::nullopt gives ", end = None" and "200" gives ", end = Some(200)". The
    // leading comma means it always follows another argument.
    return ", end = " + (end ? "Some(" + *end + ")" : std::string("None"));
}

// Runs `fetch` on a client source of its own for this call, whose waits stop on `stop`.
template <class F>
auto on_call_source(const DataSource& config, std::stop_token stop, F&& fetch)
    -> decltype(fetch(std::declval<const ClientSource&>())) {
    // Without a grpc endpoint, the call returns that failure here, before any connection is tried.
    const EndpointDescriptor* endpoint = OMBRELIX_TRY(config.grpc_endpoint());
    // Only the stop token is set in the limits; the other two are left empty. The source is a
    // local, so it lives only for this fetch and no connection is shared between calls.
    const ClientSource source = connect(*endpoint, CallLimits{std::move(stop), std::nullopt, std::nullopt});
    // fetch receives the source by const reference, and the source ends when this function
    // returns, so fetch must not keep it.
    return fetch(source);
}

}  // namespace

Result<BlockInfoList, Error> blocks_by_number_uncached(const DataSource& config, Blockchain, std::uint64_t begin,
                                                       std::optional<std::uint64_t> end, std::stop_token stop) {
    return on_call_source(config, std::move(stop),
                          [&](const ClientSource& source) { return blocks_from_interval(source, begin, end); });
}

Result<BlockInfoList, Error> blocks_by_timestamp_uncached(const DataSource& config, Blockchain,
                                                          const record::UtcDateTime& begin,
                                                          const std::optional<record::UtcDateTime>& end,
                                                          std::stop_token stop) {
    return on_call_source(config, std::move(stop), [&](const ClientSource& source) {
        return blocks_from_timestamp_interval(source, begin, end);
    });
}

Result<OptionalBlockInfo, Error> block_before_timestamp_uncached(const DataSource& config, Blockchain,
                                                                 const record::UtcDateTime& at, std::stop_token stop) {
    return on_call_source(config, std::move(stop),
                          [&](const ClientSource& source) { return last_block_before_timestamp(source, at); });
}

std::string blocks_by_number_args(Blockchain blockchain, std::uint64_t begin, std::optional<std::uint64_t> end) {
    // For example, begin 100 and end 200 give "blockchain = Ethereum, begin = 100, end =
    // Some(200)", and a missing end gives "end = None". This text is part of the cache key, so any
    // change to its format misses every entry written before.
    return chain_arg(blockchain) + ", begin = " + std::to_string(begin) +
           end_arg(end ? std::optional(std::to_string(*end)) : std::nullopt);
}

std::string blocks_by_timestamp_args(Blockchain blockchain, const record::UtcDateTime& begin,
                                     const std::optional<record::UtcDateTime>& end) {
    // begin and end use different formatters, as in "begin = Timestamp(2024-01-01T00:00:00Z)" and
    // "end = Some(2024-01-02 00:00:00 UTC)". Both must stay as they are for existing cache keys to
    // match.
    return chain_arg(blockchain) + ", begin = " + core::format_timestamp_call_arg(begin) +
           end_arg(end ? std::optional(record::format_utc_text(*end)) : std::nullopt);
}

std::string block_before_timestamp_args(Blockchain blockchain, const record::UtcDateTime& at) {
    return chain_arg(blockchain) + ", at = " + core::format_timestamp_call_arg(at);
}

Result<BlockInfoList, Error> blocks_by_number(const DalvorinClient& client, Blockchain blockchain, std::uint64_t begin,
                                              std::optional<std::uint64_t> end, std::stop_token stop) {
    // stop is not moved because it is used twice: captured for the uncached call and passed to
    // cache_result. The lambda is what cache_result runs when it fetches.
    return cache_result<BlockInfoList>(
        client.cache_settings, "blocks_by_number", blocks_by_number_args(blockchain, begin, end),
        [&] { return blocks_by_number_uncached(*client.data_source, blockchain, begin, end, stop); }, stop);
}

Result<BlockInfoList, Error> blocks_by_timestamp(const DalvorinClient& client, Blockchain blockchain,
                                                 const record::UtcDateTime& begin,
                                                 const std::optional<record::UtcDateTime>& end, std::stop_token stop) {
    return cache_result<BlockInfoList>(
        client.cache_settings, "blocks_by_timestamp", blocks_by_timestamp_args(blockchain, begin, end),
        [&] { return blocks_by_timestamp_uncached(*client.data_source, blockchain, begin, end, stop); }, stop);
}

Result<OptionalBlockInfo, Error> block_before_timestamp(const DalvorinClient& client, Blockchain blockchain,
                                                        const record::UtcDateTime& at, std::stop_token stop) {
    // The same shape as the two list queries: only the call name, the argument text and the fetch
    // differ.
    return cache_result<OptionalBlockInfo>(
        client.cache_settings, "block_before_timestamp", block_before_timestamp_args(blockchain, at),
        [&] { return block_before_timestamp_uncached(*client.data_source, blockchain, at, stop); }, stop);
}

}  // namespace ombrelix::data::queries
