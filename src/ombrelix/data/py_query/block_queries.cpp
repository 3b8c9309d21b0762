/*
 * Exposes the engine's block queries by number and by timestamp to the Python-facing layer. Each
 * result is passed through as_provider_result, which maps the error under the label "blocks
 * query".
 */
#include "ombrelix/data/py_query/block_queries.hpp"

#include <utility>

#include "ombrelix/data/engine_queries/block_queries.hpp"
#include "ombrelix/data/py_query/query_failure.hpp"

namespace ombrelix::data {

Result<BlockInfoList, Error> py_query_blocks_by_number(const DalvorinClient& client, std::uint64_t begin,
                                                       std::optional<std::uint64_t> end, std::stop_token stop) {
    // `begin` and `end` are forwarded unchanged; the engine query decides what a missing `end`
    // means.
    return as_provider_result("blocks query", engine_queries::blocks_by_number(client, begin, end, std::move(stop)));
}

Result<BlockInfoList, Error> py_query_blocks_by_timestamp(const DalvorinClient& client,
                                                          const record::UtcDateTime& begin,
                                                          const std::optional<record::UtcDateTime>& end,
                                                          std::stop_token stop) {
    return as_provider_result("blocks query", engine_queries::blocks_by_timestamp(client, begin, end, std::move(stop)));
}

}  // namespace ombrelix::data
