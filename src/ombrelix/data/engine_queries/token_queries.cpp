/*
 * Forwards the token queries to the data library unchanged, on whatever chain the caller names,
 * and converts any failure into the simulator's Generic error through as_engine_result.
 */
#include "ombrelix/data/engine_queries/token_queries.hpp"

#include "ombrelix/data/engine_queries/engine_result.hpp"
#include "ombrelix/data/queries/all_token_info.hpp"
#include "ombrelix/data/queries/token_info.hpp"

namespace ombrelix::data::engine_queries {

Result<OptionalTokenInfo, simulator::SimulatorError> token_info(const DalvorinClient& client, Blockchain blockchain,
                                                                const TokenDescriptor& descriptor,
                                                                std::stop_token stop) {
    // An empty answer passes through as a success; only a failure of the query becomes an error.
    return as_engine_result(queries::token_info(client, blockchain, descriptor, std::move(stop)));
}

Result<TokenInfoList, simulator::SimulatorError> all_token_info(const DalvorinClient& client, Blockchain blockchain,
                                                                std::stop_token stop) {
    return as_engine_result(queries::all_token_info(client, blockchain, std::move(stop)));
}

}  // namespace ombrelix::data::engine_queries
