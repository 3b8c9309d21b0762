#pragma once
// The token queries as the simulator sees them: the answer unchanged, a failure as the engine's Generic
// error ("Generic error: " and the query's text).
#include <stop_token>

#include "ombrelix/base/result.hpp"
#include "ombrelix/data/blockchain.hpp"
#include "ombrelix/data/cache/cache_result_types.hpp"
#include "ombrelix/data/dalvorin_client.hpp"
#include "ombrelix/data/token_descriptor.hpp"
#include "ombrelix/simulator/simulator_error.hpp"

namespace ombrelix::data::engine_queries {

Result<OptionalTokenInfo, simulator::SimulatorError> token_info(const DalvorinClient& client, Blockchain blockchain,
                                                                const TokenDescriptor& descriptor,
                                                                std::stop_token stop = {});

Result<TokenInfoList, simulator::SimulatorError> all_token_info(const DalvorinClient& client, Blockchain blockchain,
                                                                std::stop_token stop = {});

}  // namespace ombrelix::data::engine_queries
