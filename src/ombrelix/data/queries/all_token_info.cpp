/*
 * Answers all_token_info from the built-in known-token table, with the call cache in front of it.
 */
#include "ombrelix/data/queries/all_token_info.hpp"

#include <string>

#include "ombrelix/data/cache/cache_result.hpp"
#include "ombrelix/data/tables/known_tokens_table.hpp"

namespace ombrelix::data::queries {

// The rows come from all_token_infos alone, so no endpoint is read and no connection is opened.
Result<TokenInfoList, Error> all_token_info_uncached(const DataSource&) { return all_token_infos(); }

Result<TokenInfoList, Error> all_token_info(const DalvorinClient& client, Blockchain blockchain, std::stop_token stop) {
    // This text, for example "blockchain = Ethereum", is the argument part of the cache key, so
    // each blockchain gets its own cache entry.
    const std::string arguments = "blockchain = " + std::string(blockchain_text(blockchain));
    // The stop token goes only to cache_result, because the table read inside the lambda takes
    // none.
    return cache_result<TokenInfoList>(
        client.cache_settings, "all_token_info", arguments,
        [&] { return all_token_info_uncached(*client.data_source); }, std::move(stop));
}

}  // namespace ombrelix::data::queries
