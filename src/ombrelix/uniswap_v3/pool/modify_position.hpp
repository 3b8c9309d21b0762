#pragma once
// The liquidity side of the pool: the position update shared by mint and burn, and their state
// transitions. Owners without a wallet are given as no owner: their requests move ticks, bitmap,
// observations and in-range liquidity but create and change no position.
#include <cstdint>
#include <optional>

#include "ombrelix/base/result.hpp"
#include "ombrelix/core/eth_addr.hpp"
#include "ombrelix/core/pair.hpp"
#include "ombrelix/uniswap_v3/pool/pool_parameters.hpp"
#include "ombrelix/uniswap_v3/pool/pool_state.hpp"
#include "ombrelix/uniswap_v3/pool_error.hpp"

namespace ombrelix::uniswap_v3 {

// What a mint or burn did, as the metrics and the settlement need it.
struct PositionActionResult {
    std::optional<core::EthAddr> owner;
    TickRange range;
    U128 amount;   // liquidity as requested
    U256 amount0;  // token amounts, as magnitudes
    U256 amount1;

    friend bool operator==(const PositionActionResult&, const PositionActionResult&) = default;
};
using MintResult = PositionActionResult;
using BurnResult = PositionActionResult;

// Adds liquidity_delta to the position (owner, range) and to its two ticks, and returns the token amounts
// owed to the pool (positive) or by it (negative), rounded in the pool's favour. Fails with "TLU", "TLM",
// "TUM", the tick errors ("LO", "LA", "LS"), the bitmap's condition text or the math errors.
Result<core::Pair<I256>, PoolError> modify_position(UniswapV3StateRef state, const PoolParameters& pool,
                                                    const std::optional<core::EthAddr>& owner, const TickRange& range,
                                                    const I128& liquidity_delta, std::int64_t block_time);

// Credits the fees earned inside the range since the last update to the position's tokens owed and adds
// the delta to its liquidity. An increment of 2^128 or more is refused.
Result<void, PoolError> update_position(core::RevertibleRef<Positions>& positions, const core::EthAddr& owner,
                                        const TickRange& range, const I128& liquidity_delta,
                                        const core::Pair<U256>& fee_growth_inside_x128);

// Adds `amount` of liquidity. A range whose lower tick is not below its upper tick fails with "TLU", also for
// a zero amount; a zero amount over any other range does nothing and gives no result. An amount of 2^127 or
// more fails with "Cannot convert u128 to i128".
Result<std::optional<MintResult>, PoolError> mint(UniswapV3StateRef state, const PoolParameters& pool,
                                                  const std::optional<core::EthAddr>& owner, const TickRange& range,
                                                  const U128& amount, std::int64_t block_time);

// Removes `amount` of liquidity (0 brings the fees owed up to date); the withdrawn tokens join the
// position's tokens owed. An amount above 2^127 fails with "Cannot convert u128 to i128".
Result<BurnResult, PoolError> burn(UniswapV3StateRef state, const PoolParameters& pool,
                                   const std::optional<core::EthAddr>& owner, const TickRange& range,
                                   const U128& amount, std::int64_t block_time);

}  // namespace ombrelix::uniswap_v3
