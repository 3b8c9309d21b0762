#pragma once
// The answer of uniswap_v3_token_pair_pools as columns: addresses and times as texts ("2021-05-05 21:42:11
// UTC"), fees as exact decimal fractions.
#include <cstdint>
#include <string>
#include <vector>

#include "ombrelix/data/cache/cache_result_types.hpp"
#include "ombrelix/num/decimal.hpp"

namespace ombrelix::data {

struct UniswapV3TokenPairPoolsRowDataColumns {
    std::vector<std::string> pool_address;
    std::vector<std::string> created_at;
    std::vector<std::string> token0_address;
    std::vector<std::string> token0_symbol;  // "" where the row has none
    std::vector<std::uint8_t> token0_decimals;
    std::vector<std::string> token1_address;
    std::vector<std::string> token1_symbol;
    std::vector<std::uint8_t> token1_decimals;
    std::vector<num::Decimal> fee_tier;
    std::vector<std::string> evaluated_at;
    std::vector<double> total_value_locked_usd;
    std::vector<double> volume_usd;
    std::vector<double> fees_usd;

    static UniswapV3TokenPairPoolsRowDataColumns from_rows(TokenPairPoolsList rows);
};

}  // namespace ombrelix::data
