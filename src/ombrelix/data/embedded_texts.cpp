/*
 * Exposes three byte arrays linked into the program (a pool list, a token list and a pool ABI) as
 * string views over exactly their given sizes.
 */
#include "ombrelix/data/embedded_texts.hpp"

#include <cstddef>

// Generated at build time from data/ (cmake/OmbrelixEmbed.cmake).
extern const unsigned char ombrelix_uniswap_v3_pools_csv[];
extern const std::size_t ombrelix_uniswap_v3_pools_csv_size;
extern const unsigned char ombrelix_known_tokens_csv[];
extern const std::size_t ombrelix_known_tokens_csv_size;
extern const unsigned char ombrelix_uniswap_v3_pool_abi_json[];
extern const std::size_t ombrelix_uniswap_v3_pool_abi_json_size;

namespace ombrelix::data {

namespace {

std::string_view text_of(const unsigned char* bytes, std::size_t size) {
    // The view only reinterprets the static bytes and copies nothing, so it stays valid for the
    // whole program; its length comes from the size, not from any terminator.
    return {reinterpret_cast<const char*>(bytes), size};
}

}  // namespace

std::string_view uniswap_v3_pools_csv() {
    return text_of(ombrelix_uniswap_v3_pools_csv, ombrelix_uniswap_v3_pools_csv_size);
}

std::string_view known_tokens_csv() { return text_of(ombrelix_known_tokens_csv, ombrelix_known_tokens_csv_size); }

std::string_view uniswap_v3_pool_abi_json() {
    return text_of(ombrelix_uniswap_v3_pool_abi_json, ombrelix_uniswap_v3_pool_abi_json_size);
}

}  // namespace ombrelix::data
