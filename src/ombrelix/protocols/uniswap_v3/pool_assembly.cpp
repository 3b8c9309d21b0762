/*
 * Builds a new UniswapV3 pool either from a caller's PoolStart or from a real pool's loaded data.
 * Loaded data is validated and converted into a PoolStart. add_liquidity_positions then turns that
 * into pool state, a metrics collector, tick bitmap bits and the first oracle observation.
 * load_historical_state fetches the data through PoolHistory at the block before the run's start.
 * Each step returns the first error it meets, with pool math errors wrapped by pool_error.
 */
#include "ombrelix/protocols/uniswap_v3/pool_assembly.hpp"

#include <map>
#include <utility>

#include "ombrelix/core/change_log.hpp"
#include "ombrelix/protocols/uniswap_v3/pool_error_value.hpp"
#include "ombrelix/uniswap_v3/math/tick_math.hpp"
#include "ombrelix/uniswap_v3/pool/block_timestamp.hpp"
#include "ombrelix/uniswap_v3/pool/ticks_map.hpp"

namespace ombrelix::protocols {
namespace {

using uniswap_v3::UniswapV3State;

// The tick the pool starts at: the loaded one where it fits the price, else the price's own.
Result<std::int32_t, Error> start_tick(const PoolStart& start) {
    // Computing the price's tick first also validates the price, so a price outside the tick range
    // fails before any loaded tick is considered.
    const std::int32_t price_tick =
        OMBRELIX_TRY(uniswap_v3::get_tick_at_sqrt_ratio(start.sqrt_price_x96).map_error(pool_error));
    // The loaded tick is kept only when tick_fits_price accepts it for this price. A missing or
    // mismatched loaded tick falls back to the price's own tick.
    if (start.loaded_tick && uniswap_v3::tick_fits_price(*start.loaded_tick, price_tick, start.sqrt_price_x96)) {
        return *start.loaded_tick;
    }
    return price_tick;
}

std::map<std::int32_t, num::I128> liquidity_net_by_tick(const uniswap_v3::TicksMap& ticks) {
    std::map<std::int32_t, num::I128> net;
    // Only each tick's liquidity_net is taken, in ascending tick order, as input for the metrics
    // collector.
    for (const auto& [tick, value] : ticks) net.emplace(tick, value.liquidity_net);
    return net;
}

// The bitmap and the first observation, written through the pool's own operations.
Result<void, Error> fill_bitmap_and_oracle(UniswapV3State& state, std::int32_t tick_spacing, std::uint32_t time) {
    core::ChangeLog<uniswap_v3::UniswapV3StateChange> scratch;  // nothing to undo: the pool is new
    uniswap_v3::UniswapV3StateRef ref(state, scratch.recorder());
    auto bitmap = ref.tick_bitmap();
    for (const auto& [tick, value] : state.ticks) {
        // Ticks with zero gross liquidity get no bitmap bit. flip_tick fails for a tick that is
        // not on the spacing's grid.
        if (value.liquidity_gross.is_zero()) continue;
        OMBRELIX_TRY(bitmap.flip_tick(tick, tick_spacing).map_error(pool_error));
    }
    // The ring that initialize returns gives the cardinality and next cardinality, which are
    // copied into slot0 so that it matches the oracle's storage.
    const uniswap_v3::RingUpdate ring = ref.observations().initialize(time);
    state.slot0.observation_cardinality = ring.first;
    state.slot0.observation_cardinality_next = ring.second;
    return {};
}

Result<core::TokenSymbol, Error> loaded_symbol(const core::IdentifierOrAddr& id,
                                               const std::optional<std::string>& symbol, const char* which) {
    if (!symbol) return err(Error("Protocol " + std::string(id.text()) + " info has no " + which + " symbol"));
    auto valid = core::TokenSymbol::create(*symbol);
    if (!valid.ok()) return err(Error(valid.error().text()));
    return std::move(valid).value();
}

Result<uniswap_v3::TicksMap, Error> loaded_ticks(const std::vector<LoadedTick>& rows) {
    uniswap_v3::TicksMap ticks;
    for (const LoadedTick& row : rows) {
        if (row.tick < uniswap_v3::MIN_TICK || row.tick > uniswap_v3::MAX_TICK) {
            return err(pool_error(uniswap_v3::PoolError::code("T")));
        }
        // operator[] creates the tick the first time it is seen. A repeated tick row overwrites
        // the values of the earlier one.
        uniswap_v3::Tick& tick = ticks[row.tick];
        tick.liquidity_gross = row.liquidity_gross;
        tick.liquidity_net = row.liquidity_net;
        tick.fee_growth_outside_x128 = row.fee_growth_outside_x128;
        // Every loaded tick is marked initialized, whatever its liquidity.
        tick.initialized = true;
    }
    return ticks;
}

}  // namespace

Result<UniswapV3, Error> add_liquidity_positions(PoolStart start) {
    const auto fee = static_cast<std::uint32_t>(start.fee.low_u64());
    const uniswap_v3::PoolParameters parameters =
        OMBRELIX_TRY(uniswap_v3::PoolParameters::make(fee, start.tick_spacing).map_error(pool_error));
    // The parameters are made before the tick, so an invalid fee or spacing fails before the price
    // is checked.
    const std::int32_t tick = OMBRELIX_TRY(start_tick(start));
    const std::uint32_t time =
        OMBRELIX_TRY(uniswap_v3::block_timestamp(start.start_time.seconds).map_error(pool_error));

    UniswapV3State state;
    state.liquidity = start.liquidity;
    state.slot0.sqrt_price_x96 = start.sqrt_price_x96;
    state.slot0.tick = tick;
    state.slot0.unlocked = true;
    // The collector reads start.ticks through liquidity_net_by_tick, so it has to be built before
    // the ticks are moved into the state below. Building it after the move would give it the
    // moved-from map.
    state.metrics_collector = uniswap_v3::UniswapV3MetricsCollector::create({
        .id = start.id.text(),
        .tokens = start.tokens,
        .token_decimals = start.decimals,
        .fee = fee,
        .tick_spacing = start.tick_spacing,
        .tick = tick,
        .liquidity = start.liquidity,
        .sqrt_price_x96 = start.sqrt_price_x96,
        .ticks_liquidity_net = liquidity_net_by_tick(start.ticks),
        .start_block = start.start_block,
    });
    state.ticks = std::move(start.ticks);
    // The bitmap is filled from state.ticks, so this call must come after the move into the state.
    OMBRELIX_TRY(fill_bitmap_and_oracle(state, start.tick_spacing, time));
    return UniswapV3{std::move(start.id), std::move(start.tokens),           start.decimals,  start.fee,
                     start.tick_spacing,  parameters.max_liquidity_per_tick, std::move(state)};
}

Result<UniswapV3, Error> pool_from_loaded_data(const core::IdentifierOrAddr& id, const LoadedPoolData& data,
                                               const simulator::SimulationTime& time) {
    core::TokenSymbol token0 = OMBRELIX_TRY(loaded_symbol(id, data.token0, "token0"));
    core::TokenSymbol token1 = OMBRELIX_TRY(loaded_symbol(id, data.token1, "token1"));
    // 1u << 24 is 16777216, so a fee of 16777215 passes and a fee of 16777216 fails.
    if (data.fee >= (1u << 24)) return err(Error("Value is too large for Uint<24>"));
    // The spacing must fit the signed 24-bit range, -8388608 to 8388607, before it is narrowed to
    // int32.
    if (data.tick_spacing < -(1 << 23) || data.tick_spacing >= (1 << 23)) {
        return err(Error("Tick spacing " + std::to_string(data.tick_spacing) + " does not fit 24 bits"));
    }
    uniswap_v3::TicksMap ticks = OMBRELIX_TRY(loaded_ticks(data.ticks));
    const record::UtcDateTime start_time = OMBRELIX_TRY(first_block_time(time));
    return add_liquidity_positions(PoolStart{
        .id = id,
        .tokens = {std::move(token0), std::move(token1)},
        .decimals = {data.decimals0, data.decimals1},
        .fee = num::Uint<24>(data.fee),
        .tick_spacing = static_cast<std::int32_t>(data.tick_spacing),
        .sqrt_price_x96 = data.sqrt_price_x96,
        .liquidity = data.liquidity,
        .loaded_tick = data.tick,
        .ticks = std::move(ticks),
        .start_time = start_time,
        .start_block = time.start_block.value,
    });
}

std::uint64_t block_before_start(const simulator::SimulationTime& time) {
    const std::uint64_t start = time.start_block.value;
    // Guards the unsigned subtraction. A start at block 0 reads block 0 instead of wrapping to the
    // largest value, and a start at block 100 reads block 99.
    return start == 0 ? 0 : start - 1;
}

Result<UniswapV3, Error> load_historical_state(const core::IdentifierOrAddr& id, const core::EthAddr& address,
                                               const simulator::SimulationTime& time, PoolHistory* history) {
    if (history == nullptr) return err(Error("Dalvorin client is unavailable"));
    const LoadedPoolData data = OMBRELIX_TRY(history->load(address, block_before_start(time)));
    return pool_from_loaded_data(id, data, time);
}

Result<record::UtcDateTime, Error> first_block_time(const simulator::SimulationTime& time) {
    auto first = time.timestamp_at(time.start_block.value);
    if (!first.ok()) {
        return err(std::move(first).error().into_error().context("Cannot get the timestamp at the first block"));
    }
    return *first;
}

}  // namespace ombrelix::protocols
