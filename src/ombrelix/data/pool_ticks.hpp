#pragma once
// A real pool's initialised ticks and in-range liquidity, made from its liquidity positions at a block.
// Every sum is checked: a liquidity beyond its type would start the pool from a corrupt state, so it fails
// with the Generic error "Liquidity overflow at tick <t>" (an lp_amount of 2^127 or more, a gross or net sum
// at a tick, or the in-range sum at the current tick).
#include <cstdint>
#include <span>
#include <vector>

#include "ombrelix/base/result.hpp"
#include "ombrelix/data/rows/uniswap_v3_pool_liquidity_positions_row_data.hpp"
#include "ombrelix/num/uint.hpp"
#include "ombrelix/protocols/uniswap_v3/pool_assembly.hpp"
#include "ombrelix/simulator/simulator_error.hpp"

namespace ombrelix::data {

// One tick per distinct bound, ascending: gross = the sum of the amounts of the positions bounded there,
// net = lower-bound amounts minus upper-bound amounts; no fee growth. Equal bounds add 2L gross, 0 net.
Result<std::vector<protocols::LoadedTick>, simulator::SimulatorError> ticks_from_positions(
    std::span<const UniswapV3PoolLiquidityPositionsRowData> positions);

// The sum of the amounts of the positions with tick_lower <= tick < tick_upper.
Result<num::U128, simulator::SimulatorError> liquidity_in_range(
    std::int32_t tick, std::span<const UniswapV3PoolLiquidityPositionsRowData> positions);

}  // namespace ombrelix::data
