#pragma once
// UniswapV3PoolInfo (module "ombrelix", made only by uniswap_v3_pool_info): a pool-information row reshaped
// for Python, token addresses as text, missing symbols as "", the fee as an exact decimal fraction.
#include <cstdint>
#include <string>

#include "bindings/py/classes.hpp"
#include "ombrelix/data/rows/uniswap_v3_pool_info.hpp"
#include "ombrelix/num/decimal.hpp"

namespace ombrelix::bindings {

struct PyUniswapV3PoolInfo {
    std::string token0;
    std::string token1;
    std::string token0_symbol;
    std::string token1_symbol;
    std::uint8_t token0_decimals = 0;
    std::uint8_t token1_decimals = 0;
    record::UtcDateTime created_at_timestamp;
    std::uint64_t created_at_block = 0;
    num::Decimal fee_tier;
    std::int64_t tick_spacing = 0;

    static PyUniswapV3PoolInfo from_row(data::UniswapV3PoolInfo row);
};

}  // namespace ombrelix::bindings

namespace ombrelix::py {
template <>
ClassDef class_def<bindings::PyUniswapV3PoolInfo>();
}  // namespace ombrelix::py
