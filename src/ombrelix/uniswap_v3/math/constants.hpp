#pragma once
// The fixed-width types and constants of the pool's integer math. Ticks (signed 24-bit on chain) are held
// in int32_t and always lie within [MIN_TICK, MAX_TICK] once checked.
#include <cstdint>

#include "ombrelix/num/int.hpp"
#include "ombrelix/num/uint.hpp"

namespace ombrelix::uniswap_v3 {

using num::I128;
using num::I256;
using num::U128;
using num::U160;
using num::U256;

inline constexpr std::int32_t MIN_TICK = -887272;
inline constexpr std::int32_t MAX_TICK = 887272;
// Square-root prices of MIN_TICK and MAX_TICK (X96).
inline constexpr U160 MIN_SQRT_RATIO = U160::from_literal("4295128739");
inline constexpr U160 MAX_SQRT_RATIO = U160::from_literal("1461446703485210103287273052203988822378723970342");
// Fixed-point ones of square-root prices (X96) and fee growths (X128).
inline constexpr U256 Q96 = U256::power_of_two(96);
inline constexpr U256 Q128 = U256::power_of_two(128);
// Fees are in pips: millionths of the amount.
inline constexpr std::uint32_t FEE_DENOMINATOR = 1000000;

}  // namespace ombrelix::uniswap_v3
