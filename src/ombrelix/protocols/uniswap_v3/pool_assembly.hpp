#pragma once
// A pool's protocol object assembled from its market values: the state a pool starts from, whether the
// values come from a real pool at a block (historical) or from the factory's computation (custom). The
// network half of a historical start (the pool's information and data at the block) is PoolHistory's.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/core/eth_addr.hpp"
#include "ombrelix/core/identifier_or_addr.hpp"
#include "ombrelix/core/pair.hpp"
#include "ombrelix/core/token_symbol.hpp"
#include "ombrelix/protocols/uniswap_v3/uniswap_v3.hpp"
#include "ombrelix/record/date_time.hpp"
#include "ombrelix/simulator/simulation_time.hpp"
#include "ombrelix/simulator/tx_generator.hpp"
#include "ombrelix/uniswap_v3/pool/ticks_map.hpp"

namespace ombrelix::protocols {

// What a pool starts from.
struct PoolStart {
    core::IdentifierOrAddr id;
    core::Pair<core::TokenSymbol> tokens;
    core::Pair<std::uint8_t> decimals;
    num::Uint<24> fee;
    std::int32_t tick_spacing = 1;
    num::U160 sqrt_price_x96;
    num::U128 liquidity;  // in range at that price
    // slot0's tick as loaded, kept when the price lies exactly on the boundary of the tick above it (where
    // a swap downwards leaves the pool); otherwise the price's own tick is the pool's.
    std::optional<std::int32_t> loaded_tick;
    uniswap_v3::TicksMap ticks;  // initialized ticks, without positions
    record::UtcDateTime start_time;
    std::uint64_t start_block = 0;
};

// The pool with: slot0 at the price and its tick (observation index 0, cardinality 1 and 1, protocol fee
// 0, unlocked), the in-range liquidity, the ticks, their bits in the bitmap for every tick with gross
// liquidity, one observation at the start time, no fee growth, no protocol fees, no positions, a new
// metrics collector, and max_liquidity_per_tick of the spacing. Fails with "Invalid pool: ..." for a fee or
// spacing no pool runs with, "R" for a price outside the tick range, the bitmap's condition text for a
// tick off the spacing's grid, and "Uint conversion error: ..." for a start time outside 32-bit seconds.
Result<UniswapV3, Error> add_liquidity_positions(PoolStart start);

// One initialized tick of a real pool.
struct LoadedTick {
    std::int32_t tick = 0;
    num::U128 liquidity_gross;
    num::I128 liquidity_net;
    core::Pair<num::U256> fee_growth_outside_x128;
};

// A real pool at a block, as the pool queries load it.
struct LoadedPoolData {
    std::optional<std::string> token0;  // symbols, when the pool's information has them
    std::optional<std::string> token1;
    std::uint8_t decimals0 = 0;
    std::uint8_t decimals1 = 0;
    std::uint32_t fee = 0;
    std::int64_t tick_spacing = 0;
    num::U160 sqrt_price_x96;
    num::U128 liquidity;
    std::optional<std::int32_t> tick;  // slot0's tick
    std::vector<LoadedTick> ticks;
};

// The pool `id` from the data of a real pool: both symbols must be present ("Protocol <id> info has no
// token0 symbol", then token1) and valid token symbols; the fee must fit 24 bits ("Value is too large for
// Uint<24>") and the spacing too; every tick row within ±887272 ("T"). The observation starts at the time
// of the run's first block. Then add_liquidity_positions.
Result<UniswapV3, Error> pool_from_loaded_data(const core::IdentifierOrAddr& id, const LoadedPoolData& data,
                                               const simulator::SimulationTime& time);

// The data library's side of historical pools: a pool's data at a block and the generator that replays its
// recorded calls. Built above this layer over the data-library client.
class PoolHistory {
public:
    virtual ~PoolHistory() = default;
    // The pool's information, then its data at `block`; the data library's error otherwise.
    virtual Result<LoadedPoolData, Error> load(const core::EthAddr& address, std::uint64_t block) = 0;
    // The generator "backtest_<name>" that replays the pool's recorded calls over the run.
    virtual Result<std::unique_ptr<simulator::TxGenerator>, Error> replay_generator(
        const core::IdentifierOrAddr& name, const core::EthAddr& address, const simulator::SimulationTime& time) = 0;
};

// The block whose state a run starts from: the one before the first block (0 for a start at 0).
std::uint64_t block_before_start(const simulator::SimulationTime& time);

// The pool `id` as the real pool at `address` stood at the block before the run's start. Without a
// data-library client (`history` null) it fails with "Dalvorin client is unavailable".
Result<UniswapV3, Error> load_historical_state(const core::IdentifierOrAddr& id, const core::EthAddr& address,
                                               const simulator::SimulationTime& time, PoolHistory* history);

// The time of the run's first block, or the provider's error under "Cannot get the timestamp at the first
// block".
Result<record::UtcDateTime, Error> first_block_time(const simulator::SimulationTime& time);

}  // namespace ombrelix::protocols
