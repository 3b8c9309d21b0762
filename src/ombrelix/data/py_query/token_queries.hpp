#pragma once
// The bodies that the data provider's Python methods token_info and all_token_info run on the data-provider
// runtime. A failure reads "Error in <query>: " and the engine error's text ("Error in token_info: Generic
// error: gRPC configuration missing"); the engine error stays its source.
#include <stop_token>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/data/blockchain.hpp"
#include "ombrelix/data/cache/cache_result_types.hpp"
#include "ombrelix/data/dalvorin_client.hpp"
#include "ombrelix/data/token_descriptor.hpp"

namespace ombrelix::data {

Result<OptionalTokenInfo, Error> py_query_token_info(const DalvorinClient& client, Blockchain blockchain,
                                                     const TokenDescriptor& descriptor, std::stop_token stop = {});

Result<TokenInfoList, Error> py_query_all_token_info(const DalvorinClient& client, Blockchain blockchain,
                                                     std::stop_token stop = {});

}  // namespace ombrelix::data
