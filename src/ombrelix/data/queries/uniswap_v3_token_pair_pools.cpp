/*
 * Lists the Uniswap V3 pools of one token or of a pair through the call cache. The uncached path
 * requires the "grpc" endpoint and makes a client source before answering from
 * data::uniswap_v3_token_pair_pools.
 */
#include "ombrelix/data/queries/uniswap_v3_token_pair_pools.hpp"

#include <string>
#include <utility>

#include "ombrelix/data/cache/cache_result.hpp"
#include "ombrelix/data/io/client_source.hpp"
#include "ombrelix/data/io/uniswap_v3_token_pair_pools.hpp"

namespace ombrelix::data::queries {

Result<TokenPairPoolsList, Error> uniswap_v3_token_pair_pools_uncached(const DataSource& source,
                                                                       const TokenDescriptor& token0,
                                                                       const std::optional<TokenDescriptor>& token1) {
    const EndpointDescriptor* endpoint = OMBRELIX_TRY(source.grpc_endpoint());
    // The client source is made without call limits; the stop token is used only by the cache
    // step.
    const ClientSource connection = connect(*endpoint);
    return data::uniswap_v3_token_pair_pools(connection, token0, token1);
}

Result<TokenPairPoolsList, Error> uniswap_v3_token_pair_pools(const DalvorinClient& client,
                                                              const TokenDescriptor& token0,
                                                              const std::optional<TokenDescriptor>& token1,
                                                              std::stop_token stop) {
    // The second token follows the same Some/None form as the pool range arguments. The tokens
    // keep the caller's order, so a swapped pair gets a different key.
    const std::string arguments =
        "token0 = " + token0.text() + ", token1 = " + (token1 ? "Some(" + token1->text() + ")" : std::string("None"));
    // The stop token is moved into cache_result, and the uncached lambda never uses it.
    return cache_result<TokenPairPoolsList>(
        client.cache_settings, "uniswap_v3_token_pair_pools", arguments,
        [&] { return uniswap_v3_token_pair_pools_uncached(*client.data_source, token0, token1); }, std::move(stop));
}

}  // namespace ombrelix::data::queries
