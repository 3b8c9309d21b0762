/*
 * Builds the native pools that a configuration asks for and returns them in a BuiltPools. A custom
 * pool gets its decimals (as given, or looked up), then the spot price at the block before the
 * start, then custom_pool, which turns the initial balance into one full-range position. A
 * historical pool comes from load_historical_state and gets a replay generator in back-tests and
 * in create_pool. create_from_config and create_pool are the entry points, and each one stops at
 * the first error with nothing returned. Every custom pool's decimals warning is emitted before
 * any pool is built.
 */
#include "ombrelix/protocols/uniswap_v3/pool_factory.hpp"

#include <cmath>
#include <limits>
#include <string>

#include <fmt/format.h>

#include "ombrelix/base/internal_fault.hpp"
#include "ombrelix/base/overloaded.hpp"
#include "ombrelix/core/debug_string.hpp"
#include "ombrelix/protocols/uniswap_v3/pool_error_value.hpp"
#include "ombrelix/protocols/uniswap_v3/uniswap_v3_native.hpp"
#include "ombrelix/simulator/float_texts.hpp"
#include "ombrelix/simulator/simulation_clock.hpp"
#include "ombrelix/uniswap_v3/math/tick_math.hpp"
#include "ombrelix/uniswap_v3/pool/ticks_map.hpp"
#include "ombrelix/util/user_warning.hpp"

namespace ombrelix::protocols {
namespace {

using num::U128;

// Target name under which warn_looked_up_decimals reports to util::warn_user.
constexpr const char* kTarget = "uniswap_v3_native::factory";

// kTwo64 splits a double into the two 64-bit limbs of a U128, and kTwo127 is the exclusive upper
// bound raw_liquidity accepts.
constexpr double kTwo64 = 18446744073709551616.0;
constexpr double kTwo127 = kTwo64 * kTwo64 / 2.0;
constexpr double kLnTickBase = 9.999500033329732e-05;  // ln 1.0001

// Whole-token liquidity to raw units: rounded to the nearest integer, ties to even, except that everything
// from 0.5 up to 1 becomes 1.
Result<U128, Error> raw_liquidity(double liquidity) {
    // NaN is tested by itself because every comparison with NaN is false, so NaN would pass both
    // the `< 0.0` test and the overflow test.
    if (std::isnan(liquidity) || liquidity < 0.0) {
        return err(Error("Invalid initial liquidity: " + simulator::display_f64(liquidity)));
    }
    if (liquidity >= kTwo127) return err(Error("liquidity overflow"));
    // Under the default rounding mode, 0.5 becomes 1 here while plain nearbyint would give 0; 1.5
    // becomes 2 and 2.5 becomes 2.
    const double rounded = liquidity >= 0.5 && liquidity < 1.0 ? 1.0 : std::nearbyint(liquidity);
    // The value is an integer below 2^127, so both halves are exact: 3·2^64 gives high 3 and low
    // 0, and 1000 gives high 0 and low 1000.
    const double high = std::floor(rounded / kTwo64);
    return U128::from_limbs({static_cast<std::uint64_t>(rounded - high * kTwo64), static_cast<std::uint64_t>(high)});
}

// floor(ln(p / 10^(d0 - d1)) / ln 1.0001), saturated to 32 bits (NaN gives 0).
std::int32_t tick_below(double spot_price, const core::Pair<std::uint8_t>& decimals) {
    // Turns the whole-token price into a raw-unit price; decimals (18, 6) give exponent 12, so the
    // price is divided by 10^12.
    const int exponent = int(decimals.first) - int(decimals.second);
    // A raw price of 1 gives tick 0, and 0.5 gives ln 0.5 / ln 1.0001 ≈ −6931.8, floored to −6932;
    // a price of 0 gives −infinity.
    const double tick = std::floor(std::log(spot_price / std::pow(10.0, exponent)) / kLnTickBase);
    // A negative or NaN price makes the log NaN, and the tick becomes 0 instead of an error.
    if (std::isnan(tick)) return 0;
    // Saturation keeps the static_cast defined, because converting an out-of-range or infinite
    // double to int32 is undefined behaviour.
    if (tick <= double(std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
    if (tick >= double(std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(tick);
}

// round(fee_tier × 10^6), halves away from zero, saturated to 32 bits (negative and NaN give 0), in 24 bits.
Result<num::Uint<24>, Error> fee_pips(const num::Decimal& fee_tier) {
    // fee_tier 0.003 gives 3000 pips and 0.0005 gives 500; std::round sends halves away from zero.
    const double pips = std::round(fee_tier.to_f64() * 1e6);
    std::uint32_t fee = 0;
    // The clamps keep the cast defined; negative values stay 0, and so does NaN, which fails both
    // comparisons.
    if (pips >= 4294967295.0) {
        fee = std::numeric_limits<std::uint32_t>::max();
    } else if (pips > 0.0) {
        fee = static_cast<std::uint32_t>(pips);
    }
    // 2^24 is 16777216 pips, so any fee_tier that rounds to 16.777216 or more is refused.
    if (fee >= (1u << 24)) return err(Error("Value is too large for Uint<24>"));
    return num::Uint<24>(fee);
}

// The whole tick range holding `liquidity`: referenced by the two extreme ticks.
Result<uniswap_v3::TicksMap, Error> full_range_ticks(const U128& liquidity) {
    // The cap is taken for tick spacing 1, the spacing custom_pool gives the pool; a larger L is
    // refused with the pool's own "LO" error.
    if (liquidity > uniswap_v3::max_liquidity_per_tick(1)) return err(pool_error(uniswap_v3::PoolError::code("LO")));
    // L is added when the price crosses MIN_TICK upward and removed at MAX_TICK; the cap check
    // above comes before this conversion.
    const num::I128 net = num::I128::from_bits(liquidity);
    uniswap_v3::TicksMap ticks;
    for (const auto& [index, tick_net] :
         {std::pair{uniswap_v3::MIN_TICK, net}, std::pair{uniswap_v3::MAX_TICK, -net}}) {
        // operator[] inserts a default Tick; MIN_TICK and MAX_TICK differ, so the map ends with
        // exactly two initialized entries.
        uniswap_v3::Tick& tick = ticks[index];
        tick.liquidity_gross = liquidity;
        tick.liquidity_net = tick_net;
        tick.initialized = true;
    }
    return ticks;
}

// Adapter for map_error; it turns a SimulatorError into the general Error.
Error spot_error(simulator::SimulatorError&& error) { return std::move(error).into_error(); }

// A failed UniswapV3Native::create pushes nothing and returns its error.
Result<void, Error> add_protocol(BuiltPools& built, UniswapV3 pool) {
    built.protocols.push_back(OMBRELIX_TRY(UniswapV3Native::create(std::move(pool))));
    return {};
}

// A historical pool, and its replay generator when `replayed`.
Result<void, Error> add_historical_pool(BuiltPools& built, const core::IdentifierOrAddr& name,
                                        const UniswapV3HistoricalState& historical,
                                        const simulator::SimulationTime& time, PoolFactorySources& sources,
                                        bool replayed) {
    // Replayed pools push their generator before their protocol; each historical pool adds one of
    // each, so in a back-test the two lists pair up by index.
    UniswapV3 pool = OMBRELIX_TRY(load_historical_state(name, historical.address, time, sources.history));
    if (replayed) {
        // load_historical_state has failed already when there is no history to replay.
        OMBRELIX_CHECK(sources.history != nullptr, "missing dalvorin client");
        auto generator = OMBRELIX_TRY(sources.history->replay_generator(name, historical.address, time));
        built.generators.push_back(std::move(generator));
    }
    return add_protocol(built, std::move(pool));
}

// A custom pool without both decimals has both tokens looked up through the data service, which its
// configuration does not show: a lone given value is not used, and offline the build fails on the missing
// data source. Said before any pool is built.
void warn_looked_up_decimals(const core::IdentifierOrAddr& name, const UniswapV3CustomState& custom) {
    // Both decimals given means no lookup happens, so no warning is needed.
    if (custom.decimals0 && custom.decimals1) return;
    std::string text = fmt::format("pool {}: a custom pool ", name.text());
    // With only decimals0 given, the text names decimals0 as given but unused, which matches
    // custom_pool_decimals ignoring a lone value.
    if (custom.decimals0 || custom.decimals1) {
        const char* given = custom.decimals0 ? "decimals0" : "decimals1";
        const char* missing = custom.decimals0 ? "decimals1" : "decimals0";
        text += fmt::format(
            "with `{}` but without `{}` looks both tokens' decimals up through the data service; "
            "the given `{}` is not used",
            given, missing, given);
    } else {
        text += "without `decimals0` and `decimals1` looks both tokens' decimals up through the data service";
    }
    util::warn_user(kTarget, std::move(text));
}

Result<void, Error> add_custom_pool(BuiltPools& built, const core::IdentifierOrAddr& name,
                                    const UniswapV3CustomState& custom, const simulator::SimulationTime& time,
                                    PoolFactorySources& sources) {
    return add_protocol(built, OMBRELIX_TRY(build_pool_state(name, custom, time, sources)));
}

// Every custom pool is warned about before the first one is built, so all warnings appear even if
// an early build fails; custom pools come first, then historical ones without generators.
Result<BuiltPools, Error> create_simulation(const UniswapV3Protocol& protocol, const simulator::SimulationTime& time,
                                            PoolFactorySources& sources) {
    BuiltPools built;
    if (const auto& custom = protocol.initial_state.custom_state) {
        for (const auto& pool : custom->pools) warn_looked_up_decimals(pool.pool_name, pool.state);
        for (const auto& pool : custom->pools) {
            OMBRELIX_TRY(add_custom_pool(built, pool.pool_name, pool.state, time, sources));
        }
    }
    if (const auto& historical = protocol.initial_state.historical_state) {
        for (const auto& pool : historical->pools) {
            OMBRELIX_TRY(add_historical_pool(built, pool.pool_name, pool.state, time, sources, false));
        }
    }
    return built;
}

// Every back-test pool is replayed, so each one adds a protocol and a generator.
Result<BuiltPools, Error> create_backtest(const Pools<UniswapV3HistoricalState>& pools,
                                          const simulator::SimulationTime& time, PoolFactorySources& sources) {
    BuiltPools built;
    for (const auto& pool : pools.pools) {
        OMBRELIX_TRY(add_historical_pool(built, pool.pool_name, pool.state, time, sources, true));
    }
    return built;
}

}  // namespace

Result<simulator::TokenLookupInfo, Error> lookup_token(const core::TokenSymbol& symbol,
                                                       simulator::TokenLookup& lookup) {
    // The runtime is checked first, so a runtime failure is reported before any query; an empty
    // find result becomes "not found".
    OMBRELIX_TRY(lookup.runtime());
    const auto found = OMBRELIX_TRY(lookup.find(symbol));
    if (!found) return err(Error("Token " + std::string(symbol.text()) + " not found"));
    return *found;
}

Result<core::Pair<std::uint8_t>, Error> custom_pool_decimals(const UniswapV3CustomState& custom,
                                                             simulator::TokenLookup& lookup) {
    // Both given skips the lookup entirely; otherwise token0 is looked up first, and its failure
    // ends the call before token1 is queried.
    if (custom.decimals0 && custom.decimals1) return core::Pair<std::uint8_t>{*custom.decimals0, *custom.decimals1};
    const simulator::TokenLookupInfo token0 = OMBRELIX_TRY(lookup_token(custom.symbol_token0, lookup));
    const simulator::TokenLookupInfo token1 = OMBRELIX_TRY(lookup_token(custom.symbol_token1, lookup));
    return core::Pair<std::uint8_t>{token0.decimals, token1.decimals};
}

Result<UniswapV3, Error> custom_pool(const core::IdentifierOrAddr& name, const UniswapV3CustomState& custom,
                                     const core::Pair<std::uint8_t>& decimals, double spot_price,
                                     const simulator::SimulationTime& time) {
    // For a full-range position at price p, L = x·√p for x token0 or y/√p for y token1; 100 token0
    // at p = 4 gives 200, and 100 token1 gives 50.
    const double amount = custom.initial_balance.amount.to_f64();
    const double whole_tokens = custom.initial_balance.unit == BalanceUnit::Token1 ? amount / std::sqrt(spot_price)
                                                                                   : amount * std::sqrt(spot_price);
    // Raw L is √(x·10^d0 · y·10^d1), which is L·10^((d0+d1)/2); decimals (18, 6) multiply by
    // 10^12. A negative price yields NaN and is refused as invalid.
    const U128 liquidity = OMBRELIX_TRY(
        raw_liquidity(whole_tokens * std::pow(10.0, (double(decimals.first) + double(decimals.second)) * 0.5)));
    // The pool starts at the sqrt price of the tick at or below the spot price, not at the exact
    // spot price.
    const std::int32_t tick = tick_below(spot_price, decimals);
    const num::U160 sqrt_price = OMBRELIX_TRY(uniswap_v3::get_sqrt_ratio_at_tick(tick).map_error(pool_error));
    const num::Uint<24> fee = OMBRELIX_TRY(fee_pips(custom.fee_tier));
    uniswap_v3::TicksMap ticks = OMBRELIX_TRY(full_range_ticks(liquidity));
    const record::UtcDateTime start_time = OMBRELIX_TRY(first_block_time(time));
    // Tick spacing 1 matches the max_liquidity_per_tick(1) cap checked in full_range_ticks.
    return add_liquidity_positions(PoolStart{
        .id = name,
        .tokens = {custom.symbol_token0, custom.symbol_token1},
        .decimals = decimals,
        .fee = fee,
        .tick_spacing = 1,
        .sqrt_price_x96 = sqrt_price,
        .liquidity = liquidity,
        .loaded_tick = std::nullopt,
        .ticks = std::move(ticks),
        .start_time = start_time,
        .start_block = time.start_block.value,
    });
}

Result<double, Error> spot_price_before_start(const simulator::SpotOracleBuilder& spot_oracle,
                                              const core::Pair<core::TokenSymbol>& tokens,
                                              const simulator::SimulationTime& time) {
    // Each call builds a fresh oracle from the shared builder; a build failure is wrapped as a
    // Spot simulator error.
    auto built = spot_oracle.build();
    if (!built.ok())
        return err(spot_error(simulator::SimulatorError(simulator::SimulatorErrorKinds::Spot{built.error()})));
    simulator::SpotOracle oracle = std::move(built).value();
    const std::uint64_t block = block_before_start(time);
    const simulator::SimulationClock clock(time, block);
    // The oracle must be loaded for the block before the direct price is read from it.
    OMBRELIX_TRY(oracle.ensure_loaded_for_block(clock, block).map_error(spot_error));
    return oracle.get_direct_price(tokens.first, tokens.second, clock, block).map_error(spot_error);
}

Result<UniswapV3, Error> build_pool_state(const core::IdentifierOrAddr& name, const UniswapV3CustomState& custom,
                                          const simulator::SimulationTime& time, PoolFactorySources& sources) {
    // Decimals are resolved first, so a failed token lookup ends the call before any oracle is
    // built.
    const core::Pair<std::uint8_t> decimals = OMBRELIX_TRY(custom_pool_decimals(custom, sources.tokens));
    const double spot_price =
        OMBRELIX_TRY(spot_price_before_start(sources.spot_oracle, {custom.symbol_token0, custom.symbol_token1}, time));
    return custom_pool(name, custom, decimals, spot_price, time);
}

Result<BuiltPools, Error> create_pool(const core::IdentifierOrAddr& name, const simulator::SimulationTime& time,
                                      PoolFactorySources& sources, const InitialState& initial_state) {
    BuiltPools built;
    // The cast hands std::visit the std::variant base of InitialState; each branch returns a
    // Result<void, Error>, which OMBRELIX_TRY unwraps.
    OMBRELIX_TRY(std::visit(Overloaded{
                                [&](const UniswapV3CustomState& custom) {
                                    warn_looked_up_decimals(name, custom);
                                    return add_custom_pool(built, name, custom, time, sources);
                                },
                                [&](const UniswapV3HistoricalState& historical) {
                                    return add_historical_pool(built, name, historical, time, sources, true);
                                },
                            },
                            static_cast<const InitialState::variant&>(initial_state)));
    return built;
}

Result<BuiltPools, Error> create_from_config(const simulator::SimulationTime& time, PoolFactorySources& sources,
                                             const UniswapV3FactoryConfig& config) {
    // A simulation goes to create_simulation and a back-test to create_back test's handler,
    // create_backtest.
    return std::visit(
        Overloaded{
            [&](const UniswapV3Protocol& protocol) { return create_simulation(protocol, time, sources); },
            [&](const Pools<UniswapV3HistoricalState>& pools) { return create_backtest(pools, time, sources); },
        },
        static_cast<const std::variant<UniswapV3Protocol, Pools<UniswapV3HistoricalState>>&>(config));
}

std::string UniswapV3Factory::debug_text() const { return "UniswapV3Factory { id: " + core::debug_quoted(id) + " }"; }

}  // namespace ombrelix::protocols
