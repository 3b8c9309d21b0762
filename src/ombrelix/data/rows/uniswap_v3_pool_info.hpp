#pragma once
// The data library's description of one Uniswap V3 pool: the answer of the pool-information query.
#include <cstdint>
#include <optional>
#include <string>

#include "ombrelix/core/block_number.hpp"
#include "ombrelix/core/eth_addr.hpp"
#include "ombrelix/record/date_time.hpp"
#include "ombrelix/record/record_desc.hpp"

namespace ombrelix::data {

struct UniswapV3PoolInfo {
    core::EthAddr token0;
    core::EthAddr token1;
    std::optional<std::string> token0_symbol;
    std::optional<std::string> token1_symbol;
    std::uint8_t token0_decimals = 0;
    std::uint8_t token1_decimals = 0;
    record::UtcDateTime created_at_timestamp;
    core::BlockNumber created_at_block;  // read with saturation: a negative number reads as 0
    std::uint32_t fee_tier = 0;          // in millionths: 500 is 0.05 %
    std::int64_t tick_spacing = 0;

    friend bool operator==(const UniswapV3PoolInfo&, const UniswapV3PoolInfo&) = default;
};
const record::RecordDesc& describe(record::Tag<UniswapV3PoolInfo>);

}  // namespace ombrelix::data
