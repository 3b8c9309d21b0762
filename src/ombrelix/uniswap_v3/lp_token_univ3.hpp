#pragma once
// One ERC-721 liquidity-position token of a Uniswap V3 pool as a wallet holds it. No defaults and no
// validation: any ticks, texts and values are kept as given.
#include <cstdint>
#include <string>

#include "ombrelix/num/big_uint.hpp"

namespace ombrelix::uniswap_v3 {

struct LPTokenUniv3 {
    std::string token_id;
    std::int32_t tick_lower = 0;
    std::int32_t tick_upper = 0;
    num::BigUint liquidity;
    std::string pool_name;
    // X128 fixed-point fee growths, held as doubles.
    double fee_growth_inside_0_last_x128 = 0.0;
    double fee_growth_inside_1_last_x128 = 0.0;
    num::BigUint tokens_owed_0;
    num::BigUint tokens_owed_1;

    // "LPTokenUniv3 { token_id: \"7\", tick_lower: -60, ... }", big integers in decimal.
    std::string debug_text() const;

    friend bool operator==(const LPTokenUniv3&, const LPTokenUniv3&) = default;
};

}  // namespace ombrelix::uniswap_v3
