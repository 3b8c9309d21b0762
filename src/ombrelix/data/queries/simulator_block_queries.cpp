/*
 * Adapts the block queries to the simulator's error type. Each function calls its counterpart in
 * the queries namespace with Blockchain::Ethereum fixed, then wraps any Error as a generic
 * SimulatorError. The lookup before a timestamp also turns an empty answer into an error, so its
 * callers get either a block or a failure.
 */
#include "ombrelix/data/queries/simulator_block_queries.hpp"

#include "ombrelix/data/errors/query_errors.hpp"
#include "ombrelix/data/queries/block_queries.hpp"

namespace ombrelix::data::private_impl {

namespace {

template <class T>
Result<T, simulator::SimulatorError> as_generic(Result<T, Error> result) {
    // The error is moved out of the failed result into SimulatorError::generic. A successful value
    // passes through unchanged.
    if (!result) return err(simulator::SimulatorError::generic(std::move(result).error()));
    return std::move(*result);
}

}  // namespace

Result<BlockInfoList, simulator::SimulatorError> blocks_by_number(const DalvorinClient& client, std::uint64_t begin,
                                                                  std::optional<std::uint64_t> end,
                                                                  std::stop_token stop) {
    // The stop token is moved into the query so that a caller can end its waits.
    return as_generic(queries::blocks_by_number(client, Blockchain::Ethereum, begin, end, std::move(stop)));
}

Result<BlockInfoList, simulator::SimulatorError> blocks_by_timestamp(const DalvorinClient& client,
                                                                     const record::UtcDateTime& begin,
                                                                     const std::optional<record::UtcDateTime>& end,
                                                                     std::stop_token stop) {
    return as_generic(queries::blocks_by_timestamp(client, Blockchain::Ethereum, begin, end, std::move(stop)));
}

Result<BlockInfo, simulator::SimulatorError> block_before_timestamp(const DalvorinClient& client,
                                                                    const record::UtcDateTime& at,
                                                                    std::stop_token stop) {
    // A query failure returns early, already wrapped. Success yields an optional block that may
    // still be empty.
    const OptionalBlockInfo block =
        OMBRELIX_TRY(as_generic(queries::block_before_timestamp(client, Blockchain::Ethereum, at, std::move(stop))));
    // A missing block is reported with the same generic wrapping as a query failure, and its text
    // names the moment that was asked for.
    if (!block) return err(simulator::SimulatorError::generic(no_block_before_timestamp_error(at)));
    return *block;
}

}  // namespace ombrelix::data::private_impl
