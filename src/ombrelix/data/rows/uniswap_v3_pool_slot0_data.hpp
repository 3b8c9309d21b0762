#pragma once
// A pool's slot0 at the end of one block, as read from a node: the block's header time, the block, the
// current tick and the square-root price. It is never cached, so it has no record form.
#include <cstdint>

#include "ombrelix/num/uint.hpp"
#include "ombrelix/record/date_time.hpp"

namespace ombrelix::data {

struct UniswapV3PoolSlot0Data {
    record::UtcDateTime timestamp;  // whole seconds
    std::uint64_t block_number = 0;
    std::int32_t tick = 0;
    num::U160 sqrt_price_ratio_x96;

    friend bool operator==(const UniswapV3PoolSlot0Data&, const UniswapV3PoolSlot0Data&) = default;
};

}  // namespace ombrelix::data
