#pragma once
// The readers of the factory's configuration records. A pool entry is one map: "pool_name" beside the
// keys of its content; keys the content does not take are dropped. A list of pools refuses other keys.
#include "ombrelix/protocols/uniswap_v3/pool_factory_config.hpp"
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

const record::RecordDesc& describe(record::Tag<UniswapV3HistoricalState>);

}  // namespace ombrelix::protocols
