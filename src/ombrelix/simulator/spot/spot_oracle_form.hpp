#pragma once
// Stored forms of the spot oracle and its sources, inside the simulator's saved state (JSON). Records are
// written in declared order and read in any key order (other keys skipped, every field required) or as an
// array of their fields; sources are one-key objects naming their variant; non-finite doubles are written
// as null and read back as NaN.
//   SpotOracle: {"numeraire", "execution_mode": "Simulation" | "Backtest", "tokens": [...],
//                "processes": {"A/B": {"Custom" | "Historical" | "Stochastic": source}},
//                "paths": {"A/C": ["A", "B", "C"]}}  (a pair key given twice keeps the later value)
//   StochasticSpotOracle: {"info", "runtime": "StateRuntime", "process", "normal_process"}
//   CustomSpotOracle: {"tokens", "spots_data": [[seconds, value], ...]}
//   HistoricalSpotOracle: {"cache", "rates": [[block, "time", rate], ...], "info", "runtime"}
//   HistoricalFetcher: {"data_source": "DalvorinDataSource", "pool_address"}
//   HistoricalPoolInfo: {"tokens", "token_addresses", "token_decimals", "pool_address", "fee_tier", "tvl",
//                        "calibration_param": "MaxTvl", "reversed"};  CustomPoolInfo: {"tokens", "tokens_decimals"}
//   SpotDataSource: {"Historical" | "Custom": pool}
#include "ombrelix/record/enum_desc.hpp"
#include "ombrelix/record/record_desc.hpp"
#include "ombrelix/simulator/prefetch_cache_form.hpp"
#include "ombrelix/simulator/spot/price_processes_form.hpp"
#include "ombrelix/simulator/spot/spot_oracle.hpp"

namespace ombrelix::simulator {

const record::EnumDesc& describe(record::Tag<ExecutionMode>);
const record::EnumDesc& describe(record::Tag<PoolCalibrationParam>);
const record::RecordDesc& describe(record::Tag<HistoricalPoolInfo>);
const record::RecordDesc& describe(record::Tag<CustomPoolInfo>);
const record::EnumDesc& describe(record::Tag<SpotDataSource>);
const record::RecordDesc& describe(record::Tag<CustomSpotOracle>);
const record::RecordDesc& describe(record::Tag<HistoricalFetcher>);
const record::RecordDesc& describe(record::Tag<HistoricalSpotOracle>);
const record::RecordDesc& describe(record::Tag<StochasticSpotOracle>);
const record::EnumDesc& describe(record::Tag<SpotProcessKind>);
const record::RecordDesc& describe(record::Tag<SpotOracle>);

// The loaded rates: an array of [block, "time", rate] (a negative block reads as 0).
record::Status record_read(record::Reader& r, ExchangeRates& out);
void record_write(record::Writer& w, const ExchangeRates& value);

}  // namespace ombrelix::simulator
