#pragma once
// The facts of one Uniswap V3 pool (tokens, fee tier, tick spacing, creation) from the embedded pool table.
// No request reaches the data service, yet a data source without its "grpc" table refuses the query ("gRPC
// configuration missing") unless the cache answers. A pool the table lacks is no error: the answer is empty,
// and it is cached like any other ("null" in JSON, the byte 0xc0 in MessagePack).
#include <stop_token>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/data/cache/cache_result_types.hpp"
#include "ombrelix/data/config/data_source.hpp"
#include "ombrelix/data/dalvorin_client.hpp"
#include "ombrelix/simulator/asset.hpp"

namespace ombrelix::data::queries {

Result<OptionalPoolInfo, Error> uniswap_v3_pool_info_uncached(const DataSource& source,
                                                              const simulator::Asset& contract);

// The call "uniswap_v3_pool_info(contract = Asset { address: 0x... })" (address in lower case) through the
// call cache.
Result<OptionalPoolInfo, Error> uniswap_v3_pool_info(const DalvorinClient& client, const simulator::Asset& contract,
                                                     std::stop_token stop = {});

}  // namespace ombrelix::data::queries
