#pragma once
// The reference texts built into the module (data/ in the source tree). They are fixed at build time and
// never read from disk.
#include <string_view>

namespace ombrelix::data {

// "uniswap_v3_pools.csv": the Uniswap V3 pools table.
std::string_view uniswap_v3_pools_csv();
// "known_tokens.csv": the known ERC-20 tokens table.
std::string_view known_tokens_csv();
// The published ABI (JSON) of the Uniswap V3 pool contract.
std::string_view uniswap_v3_pool_abi_json();

}  // namespace ombrelix::data
