#include "ombrelix/data/py_query/token_queries.hpp"

#include <string>
#include <string_view>

#include "ombrelix/data/private_impl/token_queries.hpp"

namespace ombrelix::data {
namespace {

template <class T>
Result<T, Error> as_provider_result(std::string_view query, Result<T, simulator::SimulatorError> result) {
    if (result.ok()) return std::move(result).value();
    std::string message = "Error in " + std::string(query) + ": " + result.error().text();
    return err(Error::from_source(std::move(result).error(), std::move(message)));
}

}  // namespace

Result<OptionalTokenInfo, Error> py_query_token_info(const DalvorinClient& client, Blockchain blockchain,
                                                     const TokenDescriptor& descriptor, std::stop_token stop) {
    return as_provider_result("token_info", private_impl::token_info(client, blockchain, descriptor, std::move(stop)));
}

Result<TokenInfoList, Error> py_query_all_token_info(const DalvorinClient& client, Blockchain blockchain,
                                                     std::stop_token stop) {
    return as_provider_result("all_token_info", private_impl::all_token_info(client, blockchain, std::move(stop)));
}

}  // namespace ombrelix::data
