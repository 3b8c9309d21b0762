#pragma once
// Assembles a spot oracle: a numeraire, the tokens that must be priced, and one price source per pair in
// the order added. `build` checks, in this order: mandatory tokens, pairs registered twice (in either
// direction), the tokens, that the pairs form one acyclic graph with the numeraire, and the routes between
// every two tokens without a source of their own.
#include <cstdint>
#include <optional>
#include <vector>

#include "ombrelix/base/result.hpp"
#include "ombrelix/core/token_symbol.hpp"
#include "ombrelix/core/token_symbol_pair.hpp"
#include "ombrelix/num/decimal.hpp"
#include "ombrelix/record/date_time.hpp"
#include "ombrelix/simulator/simulation_time.hpp"
#include "ombrelix/simulator/simulator_error.hpp"
#include "ombrelix/simulator/spot/spot_oracle.hpp"
#include "ombrelix/simulator/spot/spot_oracle_error.hpp"
#include "ombrelix/simulator/spot/spot_pool_lookup.hpp"

namespace ombrelix::simulator {

struct SpotProcessEntry {
    core::TokenSymbolPair pair;  // the pair asked for (a historical pool may list it reversed)
    SpotProcessKind source;
};

// The parameters of a stochastic process as the builder takes them.
struct ProcessParameters {
    std::uint64_t seed = 0;  // seeds the process's normal source and its own generator; OU has no generator
    double s0 = 0.0;
    double mean = 0.0;
    double vol = 0.0;
};

class SpotOracleBuilder {
public:
    explicit SpotOracleBuilder(core::TokenSymbol numeraire) : numeraire(std::move(numeraire)) {}

    core::TokenSymbol numeraire;
    ExecutionMode execution_mode = ExecutionMode::Simulation;
    std::vector<core::TokenSymbol> mandatory_tokens;
    std::vector<SpotProcessEntry> processes;

    // Each adds one stochastic source and leaves the builder unchanged on failure. In order: the pair's
    // pool (none without a data source: the source then records the pair alone), the parameter test
    // (white noise and Brownian motion refuse a negative s0, mean or vol:
    // "WGN/GBM process config calibrated error: InitializationError: negative values"), the simulator
    // runtime. The process starts at the time of the block before the first block.
    Result<void, SimulatorError> add_wgn_process(const SimulationTime& time, core::TokenSymbolPair pair,
                                                 const ProcessParameters& parameters, const SpotPoolLookup& pools);
    Result<void, SimulatorError> add_gbm_process(const SimulationTime& time, core::TokenSymbolPair pair,
                                                 const ProcessParameters& parameters, const SpotPoolLookup& pools);
    Result<void, SimulatorError> add_ou_process(const SimulationTime& time, core::TokenSymbolPair pair,
                                                const ProcessParameters& parameters, const SpotPoolLookup& pools);
    // A source priced from the recorded exchange rates of the pair's pool (the lookup's), loaded through
    // the process-wide data-library client on the simulator runtime: its first chunk starts loading now
    // (HistoricalSpotOracle::create). A pair without a pool (a lookup without a data service):
    // Spot(NoDataSourceForThisPair); the lookup's, the client's and the runtime's failures as they come.
    Result<void, SimulatorError> add_historical(const SimulationTime& time, core::TokenSymbolPair pair,
                                                const SpotPoolLookup& pools);
    // A user's series (see CustomSpotOracle::create).
    Result<void, SimulatorError> add_custom_process(core::TokenSymbolPair pair,
                                                    const std::vector<record::UtcDateTime>& times,
                                                    const std::vector<std::optional<num::Decimal>>& values);

    Result<SpotOracle, SpotOracleError> build() const;
};

// The Unix second at which a process of `time` starts: the time of the block before the first block (block
// 0 for a start at 0), a block without a time reading the first known time.
std::int64_t process_start_timestamp(const SimulationTime& time);

}  // namespace ombrelix::simulator
