#pragma once
// One recorded exchange rate of a pool: (block, time, rate), the rate being the price of one whole token0
// of the pool in whole token1.
#include <cstdint>
#include <tuple>

#include "ombrelix/record/date_time.hpp"

namespace ombrelix::simulator {

using ExchangeRate = std::tuple<std::uint64_t, record::UtcDateTime, double>;

}  // namespace ombrelix::simulator
