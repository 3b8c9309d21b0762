#pragma once
// UniswapV3PoolSlot0Data (module "ombrelix", made only by uniswap_v3_pool_slot0_data): a pool's slot0 at a
// block, its time in whole Unix seconds and its square-root price exact.
#include <cstdint>

#include "bindings/py/classes.hpp"
#include "ombrelix/data/rows/uniswap_v3_pool_slot0_data.hpp"

namespace ombrelix::bindings {

struct PyUniswapV3PoolSlot0Data {
    std::int64_t timestamp = 0;
    std::uint64_t block_number = 0;
    std::int32_t tick = 0;
    num::U160 sqrt_price_ratio_x96;

    static PyUniswapV3PoolSlot0Data from_row(const data::UniswapV3PoolSlot0Data& row);
};

}  // namespace ombrelix::bindings

namespace ombrelix::py {
template <>
ClassDef class_def<bindings::PyUniswapV3PoolSlot0Data>();
}  // namespace ombrelix::py
