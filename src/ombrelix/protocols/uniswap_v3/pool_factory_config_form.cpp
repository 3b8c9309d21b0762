/*
 * Defines the record descriptions through which the factory's configuration is read. Each describe
 * builds its description once, in a function-local static, and returns that same object by
 * reference afterwards. Enums list their unit names ("token0"/"token1") or newtype variants, and
 * records map keys to the struct's fields. The field types link the descriptions together, from
 * the top-level SimulationOrBacktest down to a pool's balance unit.
 */
#include "ombrelix/protocols/uniswap_v3/pool_factory_config_form.hpp"

#include "ombrelix/num/decimal.hpp"

namespace ombrelix::protocols {

const record::EnumDesc& describe(record::Tag<BalanceUnit>) {
    // Function-local static initialization runs once and is thread-safe under C++11, so concurrent
    // first calls share one description.
    static const auto desc = record::EnumBuilder<BalanceUnit>("BalanceUnit")
                                 .unit("token0", BalanceUnit::Token0)
                                 .unit("token1", BalanceUnit::Token1)
                                 .build();
    return desc;
}

const record::RecordDesc& describe(record::Tag<UniswapV3InitialBalance>) {
    using T = UniswapV3InitialBalance;
    static const auto desc =
        record::RecordBuilder<T>("UniswapV3InitialBalance").field("amount", &T::amount).field("unit", &T::unit).build();
    return desc;
}

// decimals0 and decimals1 are optional fields; when both are present, custom_pool_decimals skips
// the token lookup.
const record::RecordDesc& describe(record::Tag<UniswapV3CustomState>) {
    using T = UniswapV3CustomState;
    static const auto desc = record::RecordBuilder<T>("UniswapV3CustomState")
                                 .field("symbol_token0", &T::symbol_token0)
                                 .field("symbol_token1", &T::symbol_token1)
                                 .field("fee_tier", &T::fee_tier)
                                 .field("initial_balance", &T::initial_balance)
                                 .field("decimals0", &T::decimals0)
                                 .field("decimals1", &T::decimals1)
                                 .build();
    return desc;
}

const record::RecordDesc& describe(record::Tag<UniswapV3HistoricalState>) {
    static const auto desc = record::RecordBuilder<UniswapV3HistoricalState>("UniswapV3HistoricalState")
                                 .field("address", &UniswapV3HistoricalState::address)
                                 .build();
    return desc;
}

// A single pool's start must be wrapped as "Custom" or "Historical" around its content.
const record::EnumDesc& describe(record::Tag<InitialState>) {
    static const auto desc = record::EnumBuilder<InitialState>("InitialState")
                                 .newtype<UniswapV3CustomState>("Custom")
                                 .newtype<UniswapV3HistoricalState>("Historical")
                                 .build();
    return desc;
}

// deny_unknown_fields refuses any key other than custom_state and historical_state, so a
// misspelled key is an error instead of being silently dropped.
const record::RecordDesc& describe(record::Tag<Uniswapv3InitialState>) {
    static const auto desc = record::RecordBuilder<Uniswapv3InitialState>("Uniswapv3InitialState")
                                 .field("custom_state", &Uniswapv3InitialState::custom_state)
                                 .field("historical_state", &Uniswapv3InitialState::historical_state)
                                 .deny_unknown_fields()
                                 .build();
    return desc;
}

// Refuses keys other than initial_state and random_generation_params.
const record::RecordDesc& describe(record::Tag<UniswapV3Protocol>) {
    static const auto desc = record::RecordBuilder<UniswapV3Protocol>("UniswapV3Protocol")
                                 .field("initial_state", &UniswapV3Protocol::initial_state)
                                 .field("random_generation_params", &UniswapV3Protocol::random_generation_params)
                                 .deny_unknown_fields()
                                 .build();
    return desc;
}

const record::EnumDesc& describe(record::Tag<UniswapV3FactoryConfig>) {
    // untagged means the data carries no variant name; its content alone must fit either the
    // Simulation or the Backtest form.
    static const auto desc = record::EnumBuilder<UniswapV3FactoryConfig>("SimulationOrBacktest")
                                 .untagged()
                                 .newtype<UniswapV3Protocol>("Simulation")
                                 .newtype<Pools<UniswapV3HistoricalState>>("Backtest")
                                 .build();
    return desc;
}

}  // namespace ombrelix::protocols
