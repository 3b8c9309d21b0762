#pragma once
// One liquidity position of a pool at a block: the rows of the liquidity-position queries.
#include <cstdint>
#include <optional>

#include "ombrelix/core/eth_addr.hpp"
#include "ombrelix/record/record_desc.hpp"

namespace ombrelix::data {

struct UniswapV3PoolLiquidityPositionsRowData {
    std::optional<std::uint64_t> token_id;
    core::EthAddr owner;
    std::int32_t tick_lower = 0;
    std::int32_t tick_upper = 0;
    unsigned __int128 lp_amount = 0;  // "0x" hexadecimal text in JSON, 16 big-endian bytes in MessagePack

    friend bool operator==(const UniswapV3PoolLiquidityPositionsRowData&,
                           const UniswapV3PoolLiquidityPositionsRowData&) = default;
};
const record::RecordDesc& describe(record::Tag<UniswapV3PoolLiquidityPositionsRowData>);

}  // namespace ombrelix::data
