#pragma once
// Every token of the embedded known-token table, one row per symbol, in the table's own order (the same on
// every call and run of a build, not sorted). Needs nothing of the data source.
#include <stop_token>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/data/blockchain.hpp"
#include "ombrelix/data/cache/cache_result_types.hpp"
#include "ombrelix/data/config/data_source.hpp"
#include "ombrelix/data/dalvorin_client.hpp"

namespace ombrelix::data::queries {

Result<TokenInfoList, Error> all_token_info_uncached(const DataSource& source);

// The call "all_token_info(blockchain = Ethereum)" through the call cache.
Result<TokenInfoList, Error> all_token_info(const DalvorinClient& client, Blockchain blockchain,
                                            std::stop_token stop = {});

}  // namespace ombrelix::data::queries
