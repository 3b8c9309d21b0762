#pragma once
// The records the simulator's set-up works on, made from configuration records by writing each into a JSON
// value with its writer and reading the converted record back from that value: every rule of the written
// form (whole seconds, decimals as texts, empty lists left out) reaches the engine this way. A failed step
// is an error of the build ("StrategyConfig should serialize: ...", "Strategy should deserialize: ..."); it
// does not happen for records the configuration reader accepted.
#include <vector>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/config/actor_config.hpp"
#include "ombrelix/config/benchmark.hpp"
#include "ombrelix/config/spot_params.hpp"
#include "ombrelix/config/strategy.hpp"

namespace ombrelix::config {

Result<CustomSpot, Error> to_custom_spot(const CustomSpotConfig& config);
Result<Benchmark, Error> to_benchmark(const BenchmarkConfig& config);
Result<Strategy, Error> to_strategy(const StrategyConfig& config);

// An actor as the set-up builds it: its wallet from `wallet` and `name`, its events from `strategy`.
struct ActorSpec {
    core::Identifier name;
    WalletConfig wallet;
    Strategy strategy;
    std::vector<Benchmark> benchmarks;
    friend bool operator==(const ActorSpec&, const ActorSpec&) = default;
};

Result<ActorSpec, Error> to_actor_spec(const ActorConfig& config);
// One spec per actor, in order; the configuration is left as it is.
Result<std::vector<ActorSpec>, Error> to_actor_specs(const std::vector<ActorConfig>& actors);

}  // namespace ombrelix::config
