#pragma once
// The written form of the placeholder metrics collector: the empty collector record. Reading accepts any
// value in the field's place (the collector's own form comes with the metrics subsystem).
#include "ombrelix/record/codec.hpp"
#include "ombrelix/uniswap_v3/metrics/uniswap_v3_metrics_collector.hpp"

namespace ombrelix::uniswap_v3 {

record::Status record_read(record::Reader& r, UniswapV3MetricsCollector& out);
void record_write(record::Writer& w, const UniswapV3MetricsCollector& v);

}  // namespace ombrelix::uniswap_v3
