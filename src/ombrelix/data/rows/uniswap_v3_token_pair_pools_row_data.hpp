#pragma once
// One row of the token-pair pools query: a pool whose tokens match the requested pair.
#include <cstdint>
#include <optional>
#include <string>

#include "ombrelix/core/eth_addr.hpp"
#include "ombrelix/record/date_time.hpp"
#include "ombrelix/record/record_desc.hpp"

namespace ombrelix::data {

struct UniswapV3TokenPairPoolsRowData {
    core::EthAddr pool_address;
    record::UtcDateTime created_at;
    core::EthAddr token0_address;
    std::optional<std::string> token0_symbol;
    std::uint8_t token0_decimals = 0;
    core::EthAddr token1_address;
    std::optional<std::string> token1_symbol;
    std::uint8_t token1_decimals = 0;
    std::uint32_t fee_tier = 0;
    record::UtcDateTime evaluated_at;  // when the query made the row
    // US-dollar figures; non-finite amounts (unknown TVL is NaN) are written to JSON as null and read back
    // as NaN.
    double total_value_locked_usd = 0.0;
    double volume_usd = 0.0;
    double fees_usd = 0.0;

    friend bool operator==(const UniswapV3TokenPairPoolsRowData&, const UniswapV3TokenPairPoolsRowData&) = default;
};
const record::RecordDesc& describe(record::Tag<UniswapV3TokenPairPoolsRowData>);

}  // namespace ombrelix::data
