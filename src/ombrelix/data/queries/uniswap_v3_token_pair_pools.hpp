#pragma once
// The Uniswap V3 pools of a token pair, or of one token, from the embedded pool table. No request reaches
// the data service, yet a data source without its "grpc" table refuses the query ("gRPC configuration
// missing") unless the cache answers. No pool is no error: the list is empty, and it is cached too.
#include <optional>
#include <stop_token>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/data/cache/cache_result_types.hpp"
#include "ombrelix/data/config/data_source.hpp"
#include "ombrelix/data/dalvorin_client.hpp"
#include "ombrelix/data/token_descriptor.hpp"

namespace ombrelix::data::queries {

Result<TokenPairPoolsList, Error> uniswap_v3_token_pair_pools_uncached(const DataSource& source,
                                                                       const TokenDescriptor& token0,
                                                                       const std::optional<TokenDescriptor>& token1);

// The call "uniswap_v3_token_pair_pools(token0 = WETH, token1 = Some(USDC))" ("token1 = None" without a
// second token) through the call cache. (A, B) and (B, A) list the same pools but are two calls.
Result<TokenPairPoolsList, Error> uniswap_v3_token_pair_pools(const DalvorinClient& client,
                                                              const TokenDescriptor& token0,
                                                              const std::optional<TokenDescriptor>& token1,
                                                              std::stop_token stop = {});

}  // namespace ombrelix::data::queries
