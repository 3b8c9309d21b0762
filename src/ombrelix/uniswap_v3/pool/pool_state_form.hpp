#pragma once
// The written forms of the pool state and its records (include this header to read or write them):
// named records with their fields in declaration order; the four maps as the map alone (read also from a
// one-element sequence holding it); ticks and bitmap words in ascending key order. In text formats an
// owner's positions are a list of [range, position] pairs, since a range is a record and JSON keys are text
// (both that list and a map are read back); MessagePack keeps the map with ranges as keys.
//
// A state read from outside must be consistent: 1 <= observation_cardinality <=
// observation_cardinality_next, observation_index < observation_cardinality, MIN_SQRT_RATIO <=
// sqrt_price_x96 < MAX_SQRT_RATIO, and the tick is the price's tick (or the one below it when the price lies
// exactly on a tick's boundary); otherwise reading fails with "Invalid pool state: " and the broken rule.
#include "ombrelix/core/pair_form.hpp"
#include "ombrelix/num/int_form.hpp"
#include "ombrelix/num/uint_form.hpp"
#include "ombrelix/record/record_desc.hpp"
#include "ombrelix/uniswap_v3/metrics/uniswap_v3_metrics_collector_form.hpp"
#include "ombrelix/uniswap_v3/pool/pool_state.hpp"

namespace ombrelix::uniswap_v3 {

const record::RecordDesc& describe(record::Tag<Slot0>);
const record::RecordDesc& describe(record::Tag<Tick>);
const record::RecordDesc& describe(record::Tag<Position>);
const record::RecordDesc& describe(record::Tag<TickRange>);
const record::RecordDesc& describe(record::Tag<Observation>);

record::Status record_read(record::Reader& r, Positions& out);
void record_write(record::Writer& w, const Positions& v);
record::Status record_read(record::Reader& r, TicksMap& out);
void record_write(record::Writer& w, const TicksMap& v);
record::Status record_read(record::Reader& r, TickBitmap& out);
void record_write(record::Writer& w, const TickBitmap& v);
record::Status record_read(record::Reader& r, ObservationArray& out);
void record_write(record::Writer& w, const ObservationArray& v);

// The rule a state breaks ("observation_index 5 >= observation_cardinality 3"), or none.
std::optional<std::string> broken_state_rule(const UniswapV3State& state);

}  // namespace ombrelix::uniswap_v3
