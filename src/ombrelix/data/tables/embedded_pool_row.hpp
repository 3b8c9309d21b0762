#pragma once
// One row of the embedded Uniswap V3 pools table and the table itself.
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "ombrelix/core/eth_addr.hpp"
#include "ombrelix/data/tables/table_fields.hpp"

namespace ombrelix::data {

// The symbols are views into the embedded text, which lives as long as the process.
struct EmbeddedPoolRow {
    core::EthAddr pool;
    core::EthAddr token0;
    core::EthAddr token1;
    std::optional<std::string_view> token0_symbol;
    std::optional<std::string_view> token1_symbol;
    std::uint8_t token0_decimals = 0;
    std::uint8_t token1_decimals = 0;
    std::uint32_t fee = 0;
    std::int64_t tick_spacing = 0;
    double tvl_usd = 0.0;
    std::uint64_t block_number = 0;
    record::UtcDateTime date;  // the table has no zone: taken as UTC
};

// Keyed by the pool address bytes; the hash is fixed, so one text always gives the same map.
using PoolTable = std::unordered_map<core::EthAddr, EmbeddedPoolRow>;

}  // namespace ombrelix::data
