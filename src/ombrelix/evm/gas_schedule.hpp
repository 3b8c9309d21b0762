#pragma once
// Fork-dependent gas amounts shared by several host functions (EIP-150, EIP-1884, EIP-2929).
#include <cstdint>

#include "ombrelix/evm/morvex_builtins.h"

namespace ombrelix::evm {

// Berlin's account access: cold first touch, warm after.
inline std::uint64_t berlin_access(bool is_cold) { return is_cold ? 2600 : 100; }

// BALANCE and EXTCODEHASH (EXTCODEHASH exists from Constantinople, priced 400 until Istanbul).
inline std::uint64_t balance_cost(ForkId fork, bool is_cold) {
    if (fork >= MORVEX_BERLIN) return berlin_access(is_cold);
    if (fork >= MORVEX_ISTANBUL) return 700;
    return fork >= MORVEX_TANGERINE_WHISTLE ? 400 : 20;
}
inline std::uint64_t extcodehash_cost(ForkId fork, bool is_cold) {
    if (fork >= MORVEX_BERLIN) return berlin_access(is_cold);
    return fork >= MORVEX_ISTANBUL ? 700 : 400;
}
// EXTCODESIZE and EXTCODECOPY's account access.
inline std::uint64_t extcode_access_cost(ForkId fork, bool is_cold) {
    if (fork >= MORVEX_BERLIN) return berlin_access(is_cold);
    return fork >= MORVEX_TANGERINE_WHISTLE ? 700 : 20;
}
// The CALL and EXT families' account access, without a delegate.
inline std::uint64_t call_access_cost(ForkId fork, bool is_cold) {
    if (fork >= MORVEX_BERLIN) return berlin_access(is_cold);
    return fork >= MORVEX_TANGERINE_WHISTLE ? 700 : 40;
}
// 3 per word copied.
inline std::uint64_t copy_cost(std::uint64_t words) { return 3 * words; }

}  // namespace ombrelix::evm
