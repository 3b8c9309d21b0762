#pragma once
// The written forms of the metrics collector and its records. In text formats an owner's positions are a
// list of [TickRange, PositionMetrics] pairs (a record cannot be a text key); binary formats keep the map.
#include "ombrelix/record/codec.hpp"
#include "ombrelix/uniswap_v3/metrics/uniswap_v3_metrics_collector.hpp"

namespace ombrelix::uniswap_v3 {

const record::RecordDesc& describe(record::Tag<ProtocolLvr>);
const record::RecordDesc& describe(record::Tag<PositionLvr>);
const record::RecordDesc& describe(record::Tag<ImpermanentLossOpenPosition>);
const record::RecordDesc& describe(record::Tag<PositionMetrics>);
const record::RecordDesc& describe(record::Tag<UniswapV3MetricsCollector>);

}  // namespace ombrelix::uniswap_v3
