#pragma once
// Square-root price at a tick, sqrt(1.0001^tick) * 2^96, and its inverse.
#include <cstdint>

#include "ombrelix/base/result.hpp"
#include "ombrelix/uniswap_v3/math/constants.hpp"
#include "ombrelix/uniswap_v3/pool_error.hpp"

namespace ombrelix::uniswap_v3 {

// sqrt(1.0001^tick) * 2^96 rounded up, so that get_tick_at_sqrt_ratio gives the tick back.
// |tick| > 887272 fails with "T".
Result<U160, PoolError> get_sqrt_ratio_at_tick(std::int32_t tick);

// The greatest tick whose square-root price does not exceed sqrt_price_x96. A price outside
// [MIN_SQRT_RATIO, MAX_SQRT_RATIO) fails with "R".
Result<std::int32_t, PoolError> get_tick_at_sqrt_ratio(const U160& sqrt_price_x96);

// Whether `tick` can stand beside the price whose tick is `price_tick`: that tick, or the one below it when
// the price lies exactly on that tick's boundary (a swap downwards that stops on a boundary leaves the tick
// below it). Never below MIN_TICK.
bool tick_fits_price(std::int32_t tick, std::int32_t price_tick, const U160& sqrt_price_x96);

}  // namespace ombrelix::uniswap_v3
