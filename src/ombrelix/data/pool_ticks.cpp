#include "ombrelix/data/pool_ticks.hpp"

#include <algorithm>
#include <string>

namespace ombrelix::data {
namespace {

using u128 = unsigned __int128;
using i128 = __int128;

constexpr u128 kAmountLimit = u128{1} << 127;

simulator::SimulatorError overflow_at(std::int32_t tick) {
    return simulator::SimulatorError::generic("Liquidity overflow at tick " + std::to_string(tick));
}

num::I128 to_i128(i128 v) { return num::I128::from_bits(num::U128::from_u128(static_cast<u128>(v))); }

// One bound of a position: its tick, its amount and which bound it is.
struct Bound {
    std::int32_t tick;
    bool lower;
    u128 amount;
};

// The amounts bounded below and above at one tick, summed apart so that the net does not depend on the
// order of the positions.
struct TickSums {
    u128 lower = 0;
    u128 upper = 0;

    bool add(const Bound& bound) {
        return !__builtin_add_overflow(bound.lower ? lower : upper, bound.amount, bound.lower ? &lower : &upper);
    }
};

Result<protocols::LoadedTick, simulator::SimulatorError> loaded_tick(std::int32_t tick, const TickSums& sums) {
    u128 gross = 0;
    if (__builtin_add_overflow(sums.lower, sums.upper, &gross)) return err(overflow_at(tick));
    // lower - upper must lie within [-2^127, 2^127 - 1].
    const bool rising = sums.lower >= sums.upper;
    const u128 magnitude = rising ? sums.lower - sums.upper : sums.upper - sums.lower;
    if (rising ? magnitude >= kAmountLimit : magnitude > kAmountLimit) return err(overflow_at(tick));
    const i128 net = rising ? static_cast<i128>(magnitude) : static_cast<i128>(u128{0} - magnitude);
    return protocols::LoadedTick{tick, num::U128::from_u128(gross), to_i128(net), {}};
}

}  // namespace

Result<std::vector<protocols::LoadedTick>, simulator::SimulatorError> ticks_from_positions(
    std::span<const UniswapV3PoolLiquidityPositionsRowData> positions) {
    // Sorting the bounds and summing runs of one tick is several times faster than a tree of ticks.
    std::vector<Bound> bounds;
    bounds.reserve(2 * positions.size());
    for (const auto& position : positions) {
        if (position.lp_amount >= kAmountLimit) return err(overflow_at(position.tick_lower));
        bounds.push_back({position.tick_lower, true, position.lp_amount});
        bounds.push_back({position.tick_upper, false, position.lp_amount});
    }
    std::sort(bounds.begin(), bounds.end(), [](const Bound& a, const Bound& b) { return a.tick < b.tick; });

    std::vector<protocols::LoadedTick> out;
    for (std::size_t run = 0; run < bounds.size();) {
        const std::int32_t tick = bounds[run].tick;
        TickSums sums;
        for (; run < bounds.size() && bounds[run].tick == tick; ++run)
            if (!sums.add(bounds[run])) return err(overflow_at(tick));
        out.push_back(OMBRELIX_TRY(loaded_tick(tick, sums)));
    }
    return out;
}

Result<num::U128, simulator::SimulatorError> liquidity_in_range(
    std::int32_t tick, std::span<const UniswapV3PoolLiquidityPositionsRowData> positions) {
    u128 sum = 0;
    for (const auto& position : positions) {
        if (position.tick_lower > tick || tick >= position.tick_upper) continue;
        if (__builtin_add_overflow(sum, position.lp_amount, &sum)) return err(overflow_at(tick));
    }
    return num::U128::from_u128(sum);
}

}  // namespace ombrelix::data
