#pragma once
// Stored forms of the price processes, inside the simulator's saved state: records in declared order
// (read in any key order, other keys skipped, every field required, or as an array of their fields),
// doubles as the shortest text that reads back the same, non-finite ones as null (read back as NaN).
//   WGNProcess / GBMProcess: {"rng", "config", "current_timestamp"};  OUProcess: {"config", "current_timestamp"}
//   the configs: {"pair": "A/B", "s0", "mean", "vol"};  NormalProcess: {"rng", "config", "use_antithetic_variates"}
//   NormalProcessConfig: {"mean", "std"};  StochasticProcessKind: {"Wgn" | "Gbm" | "OU": process}
#include "ombrelix/record/enum_desc.hpp"
#include "ombrelix/record/record_desc.hpp"
#include "ombrelix/simulator/spot/price_processes.hpp"

namespace ombrelix::simulator {

template <ProcessKind K>
const record::RecordDesc& describe(record::Tag<ProcessConfig<K>>);
template <ProcessKind K>
const record::RecordDesc& describe(record::Tag<SeededProcess<K>>);
const record::RecordDesc& describe(record::Tag<OUProcess>);
const record::EnumDesc& describe(record::Tag<StochasticProcessKind>);
const record::RecordDesc& describe(record::Tag<NormalProcessConfig>);
const record::RecordDesc& describe(record::Tag<NormalProcess>);

}  // namespace ombrelix::simulator
