/*
 * Wraps token_info and all_token_info as data-provider bodies. Each forwards the client, the
 * blockchain and, for token_info, the descriptor to the engine query, moving the stop token. It
 * returns the answer, or a failure named after the query through as_provider_result.
 */
#include "ombrelix/data/py_query/token_queries.hpp"

#include "ombrelix/data/engine_queries/token_queries.hpp"
#include "ombrelix/data/py_query/query_failure.hpp"

namespace ombrelix::data {

Result<OptionalTokenInfo, Error> py_query_token_info(const DalvorinClient& client, Blockchain blockchain,
                                                     const TokenDescriptor& descriptor, std::stop_token stop) {
    // An empty OptionalTokenInfo counts as an answer and passes through unchanged; only a failed
    // query becomes an Error.
    return as_provider_result("token_info",
                              engine_queries::token_info(client, blockchain, descriptor, std::move(stop)));
}

Result<TokenInfoList, Error> py_query_all_token_info(const DalvorinClient& client, Blockchain blockchain,
                                                     std::stop_token stop) {
    return as_provider_result("all_token_info", engine_queries::all_token_info(client, blockchain, std::move(stop)));
}

}  // namespace ombrelix::data
