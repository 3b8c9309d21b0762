#include "ombrelix/data/pool_ticks.hpp"

#include <map>
#include <string>

namespace ombrelix::data {
namespace {

using u128 = unsigned __int128;
using i128 = __int128;

constexpr u128 kAmountLimit = u128{1} << 127;

simulator::SimulatorError overflow_at(std::int32_t tick) {
    return simulator::SimulatorError::generic("Liquidity overflow at tick " + std::to_string(tick));
}

num::U128 to_u128(u128 v) {
    return num::U128::from_limbs({static_cast<std::uint64_t>(v), static_cast<std::uint64_t>(v >> 64)});
}

num::I128 to_i128(i128 v) { return num::I128::from_bits(to_u128(static_cast<u128>(v))); }

struct TickSums {
    u128 gross = 0;
    i128 net = 0;
};

// Adds one bound of a position to its tick; `sign` is +1 at a lower bound, -1 at an upper one.
bool add_bound(std::map<std::int32_t, TickSums>& ticks, std::int32_t tick, u128 amount, int sign) {
    TickSums& sums = ticks[tick];
    const i128 signed_amount = sign * static_cast<i128>(amount);
    return !__builtin_add_overflow(sums.gross, amount, &sums.gross) &&
           !__builtin_add_overflow(sums.net, signed_amount, &sums.net);
}

}  // namespace

Result<std::vector<protocols::LoadedTick>, simulator::SimulatorError> ticks_from_positions(
    std::span<const UniswapV3PoolLiquidityPositionsRowData> positions) {
    std::map<std::int32_t, TickSums> ticks;
    for (const auto& position : positions) {
        if (position.lp_amount >= kAmountLimit) return err(overflow_at(position.tick_lower));
        if (!add_bound(ticks, position.tick_lower, position.lp_amount, 1)) return err(overflow_at(position.tick_lower));
        if (!add_bound(ticks, position.tick_upper, position.lp_amount, -1))
            return err(overflow_at(position.tick_upper));
    }
    std::vector<protocols::LoadedTick> out;
    out.reserve(ticks.size());
    for (const auto& [tick, sums] : ticks) out.push_back({tick, to_u128(sums.gross), to_i128(sums.net), {}});
    return out;
}

Result<num::U128, simulator::SimulatorError> liquidity_in_range(
    std::int32_t tick, std::span<const UniswapV3PoolLiquidityPositionsRowData> positions) {
    u128 sum = 0;
    for (const auto& position : positions) {
        if (position.tick_lower > tick || tick >= position.tick_upper) continue;
        if (__builtin_add_overflow(sum, position.lp_amount, &sum)) return err(overflow_at(tick));
    }
    return to_u128(sum);
}

}  // namespace ombrelix::data
