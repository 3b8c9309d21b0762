#pragma once
// The answer of the liquidity-position queries as columns. Owners stay 20-byte addresses until they become
// Python texts; amounts are exact.
#include <cstdint>
#include <optional>
#include <vector>

#include "ombrelix/core/eth_addr.hpp"
#include "ombrelix/data/cache/cache_result_types.hpp"

namespace ombrelix::data {

struct UniswapV3PoolLiquidityPositionsRowDataColumns {
    std::vector<std::optional<std::uint64_t>> token_id;
    std::vector<core::EthAddr> owner;
    std::vector<std::int32_t> tick_lower;
    std::vector<std::int32_t> tick_upper;
    std::vector<unsigned __int128> lp_amount;

    static UniswapV3PoolLiquidityPositionsRowDataColumns from_rows(LiquidityPositionsList rows);
};

}  // namespace ombrelix::data
