#pragma once
// The written forms of the metrics collector and its records. In text formats an owner's positions are a
// list of [TickRange, PositionMetrics] pairs (a record cannot be a text key); binary formats keep the map.
// The collector is written as its value (UniswapV3MetricsCollector::settled: every position's
// loss-versus-rebalancing settled) and read with the pool's loss-versus-rebalancing growth at zero.
#include "ombrelix/record/codec.hpp"
#include "ombrelix/uniswap_v3/metrics/uniswap_v3_metrics_collector.hpp"

namespace ombrelix::uniswap_v3 {

const record::RecordDesc& describe(record::Tag<ProtocolLvr>);
const record::RecordDesc& describe(record::Tag<PositionLvr>);
const record::RecordDesc& describe(record::Tag<ImpermanentLossOpenPosition>);
const record::RecordDesc& describe(record::Tag<PositionMetrics>);
record::Status record_read(record::Reader& r, UniswapV3MetricsCollector& out);
void record_write(record::Writer& w, const UniswapV3MetricsCollector& c);

}  // namespace ombrelix::uniswap_v3
