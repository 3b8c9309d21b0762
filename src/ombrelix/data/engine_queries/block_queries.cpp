/*
 * Adapts the data library's block queries for the simulator. Each function fixes the chain to
 * Ethereum, passes the client, range and stop token to the matching query in `queries`, and turns
 * a failure into the simulator's Generic error through as_engine_result. block_before_timestamp
 * also turns an empty answer into a failure, so a successful call always carries a block.
 */
#include "ombrelix/data/engine_queries/block_queries.hpp"

#include "ombrelix/data/engine_queries/engine_result.hpp"
#include "ombrelix/data/io/query_errors.hpp"
#include "ombrelix/data/queries/block_queries.hpp"

namespace ombrelix::data::engine_queries {

// `end` passes through unchanged, so what an absent end means is decided by the library query.
Result<BlockInfoList, simulator::SimulatorError> blocks_by_number(const DalvorinClient& client, std::uint64_t begin,
                                                                  std::optional<std::uint64_t> end,
                                                                  std::stop_token stop) {
    return as_engine_result(queries::blocks_by_number(client, Blockchain::Ethereum, begin, end, std::move(stop)));
}

Result<BlockInfoList, simulator::SimulatorError> blocks_by_timestamp(const DalvorinClient& client,
                                                                     const record::UtcDateTime& begin,
                                                                     const std::optional<record::UtcDateTime>& end,
                                                                     std::stop_token stop) {
    return as_engine_result(queries::blocks_by_timestamp(client, Blockchain::Ethereum, begin, end, std::move(stop)));
}

Result<BlockInfo, simulator::SimulatorError> block_before_timestamp(const DalvorinClient& client,
                                                                    const record::UtcDateTime& at,
                                                                    std::stop_token stop) {
    // The library answers an optional block, and an empty one is not a failure there.
    const OptionalBlockInfo block = OMBRELIX_TRY(
        as_engine_result(queries::block_before_timestamp(client, Blockchain::Ethereum, at, std::move(stop))));
    // An empty answer becomes a failure here, with the text from no_block_before_timestamp_error
    // naming `at`.
    if (!block) return err(simulator::SimulatorError::generic(no_block_before_timestamp_error(at)));
    return *block;
}

}  // namespace ombrelix::data::engine_queries
