#include "ombrelix/data/queries/uniswap_v3_pool_info.hpp"

#include <string>
#include <utility>

#include "ombrelix/data/cache/cache_result.hpp"
#include "ombrelix/data/io/client_source.hpp"
#include "ombrelix/data/tables/pool_info_lookup.hpp"

namespace ombrelix::data::queries {

Result<OptionalPoolInfo, Error> uniswap_v3_pool_info_uncached(const DataSource& source,
                                                              const simulator::Asset& contract) {
    // Answered from the table, yet taking the steps of a data-service query: a data source without the
    // service is refused alike, and the call's client source is made (it opens nothing).
    const EndpointDescriptor* endpoint = OMBRELIX_TRY(source.grpc_endpoint());
    const ClientSource connection = connect(*endpoint);
    return data::uniswap_v3_pool_info(contract.address);
}

Result<OptionalPoolInfo, Error> uniswap_v3_pool_info(const DalvorinClient& client, const simulator::Asset& contract,
                                                     std::stop_token stop) {
    const std::string arguments = "contract = " + contract.debug_text();
    return cache_result<OptionalPoolInfo>(
        client.cache_settings, "uniswap_v3_pool_info", arguments,
        [&] { return uniswap_v3_pool_info_uncached(*client.data_source, contract); }, std::move(stop));
}

}  // namespace ombrelix::data::queries
