#include "ombrelix/data/queries/token_info.hpp"

#include <string>

#include "ombrelix/data/cache/cache_result.hpp"
#include "ombrelix/data/io/client_source.hpp"
#include "ombrelix/data/tables/known_tokens_table.hpp"

namespace ombrelix::data::queries {

Result<OptionalTokenInfo, Error> token_info_uncached(const DataSource& source, Blockchain,
                                                     const TokenDescriptor& descriptor) {
    // Answered from the table, yet taking the steps of a data-service query: a data source without the
    // service is refused alike, and the call's client source is made (it opens nothing).
    const EndpointDescriptor* endpoint = OMBRELIX_TRY(source.grpc_endpoint());
    const ClientSource connection = connect(*endpoint);
    if (const TokenDescriptor::Address* address = descriptor.address()) return token_info_by_address(*address);
    return token_info_by_symbol(descriptor.symbol()->text());
}

Result<OptionalTokenInfo, Error> token_info(const DalvorinClient& client, Blockchain blockchain,
                                            const TokenDescriptor& descriptor, std::stop_token stop) {
    const std::string arguments =
        "blockchain = " + std::string(blockchain_text(blockchain)) + ", descriptor = " + descriptor.text();
    return cache_result<OptionalTokenInfo>(
        client.cache_settings, "token_info", arguments,
        [&] { return token_info_uncached(*client.data_source, blockchain, descriptor); }, std::move(stop));
}

}  // namespace ombrelix::data::queries
