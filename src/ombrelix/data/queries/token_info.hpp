#pragma once
// The facts of one token, by symbol or by address, from the embedded known-token table. The answer needs
// no request to the data service, yet a data source without its "grpc" table refuses it ("gRPC
// configuration missing"), as every query of the data service does; a cached answer is still returned
// then, since the cache is read before the source is consulted. A token the table lacks is no error: the
// answer is empty, and it is cached like any other.
#include <stop_token>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/data/blockchain.hpp"
#include "ombrelix/data/cache/cache_result_types.hpp"
#include "ombrelix/data/config/data_source.hpp"
#include "ombrelix/data/dalvorin_client.hpp"
#include "ombrelix/data/token_descriptor.hpp"

namespace ombrelix::data::queries {

Result<OptionalTokenInfo, Error> token_info_uncached(const DataSource& source, Blockchain blockchain,
                                                     const TokenDescriptor& descriptor);

// The call "token_info(blockchain = Ethereum, descriptor = <descriptor text>)" through the call cache.
Result<OptionalTokenInfo, Error> token_info(const DalvorinClient& client, Blockchain blockchain,
                                            const TokenDescriptor& descriptor, std::stop_token stop = {});

}  // namespace ombrelix::data::queries
