#pragma once
// The readers of the factory's configuration records. A pool entry is one map: "pool_name" beside the
// keys of its content; keys the content does not take are dropped. A list of pools refuses other keys.
// A custom start names its tokens, fee tier and initial balance ("token0" or "token1" units) and may give
// both decimals; a historical one the real pool's address. One pool's start (InitialState) is "Custom" or
// "Historical" around its content.
#include "ombrelix/protocols/uniswap_v3/pool_factory_config.hpp"
#include "ombrelix/record/enum_desc.hpp"
#include "ombrelix/record/record_desc.hpp"

namespace ombrelix::protocols {

template <class T>
const record::RecordDesc& describe(record::Tag<Pool<T>>) {
    static const auto desc = record::RecordBuilder<Pool<T>>("Pool")
                                 .field("pool_name", &Pool<T>::pool_name)
                                 .flatten(&Pool<T>::state)
                                 .map_only()
                                 .build();
    return desc;
}

template <class T>
const record::RecordDesc& describe(record::Tag<Pools<T>>) {
    static const auto desc = record::RecordBuilder<Pools<T>>("Pools")
                                 .field("pools", &Pools<T>::pools, record::defaulted)
                                 .deny_unknown_fields()
                                 .build();
    return desc;
}

const record::EnumDesc& describe(record::Tag<BalanceUnit>);
const record::RecordDesc& describe(record::Tag<UniswapV3InitialBalance>);
const record::RecordDesc& describe(record::Tag<UniswapV3CustomState>);
const record::RecordDesc& describe(record::Tag<UniswapV3HistoricalState>);
const record::EnumDesc& describe(record::Tag<InitialState>);
// A simulation's pools ("initial_state": "custom_state", "historical_state"; "random_generation_params"; other
// keys refused at both levels),
// and the factory's configuration: that form, else a back-test's "pools" ("data did not match any variant
// of untagged enum SimulationOrBacktest").
const record::RecordDesc& describe(record::Tag<Uniswapv3InitialState>);
const record::RecordDesc& describe(record::Tag<UniswapV3Protocol>);
const record::EnumDesc& describe(record::Tag<UniswapV3FactoryConfig>);

}  // namespace ombrelix::protocols
