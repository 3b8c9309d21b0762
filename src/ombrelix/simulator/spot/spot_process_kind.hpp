#pragma once
// One pair's price source in the spot oracle.
#include <cstdint>
#include <string>
#include <variant>

#include "ombrelix/base/result.hpp"
#include "ombrelix/core/block_clock.hpp"
#include "ombrelix/simulator/simulator_error.hpp"
#include "ombrelix/simulator/spot/custom_spot_oracle.hpp"
#include "ombrelix/simulator/spot/historical_spot_oracle.hpp"
#include "ombrelix/simulator/spot/stochastic_spot_oracle.hpp"

namespace ombrelix::simulator {

struct SpotProcessKind : std::variant<CustomSpotOracle, HistoricalSpotOracle, StochasticSpotOracle> {
    using variant::variant;

    // The price of `pair` (the pair the source is registered for) at a block: the series at the block's
    // time, the rate in force at the block, or the process's current value (whatever the block).
    Result<double, SimulatorError> value_at(const core::TokenSymbolPair& pair, const core::BlockClock& clock,
                                            std::uint64_t block) const;

    // Custom(...), Historical(...), Stochastic(...).
    std::string debug_text() const;
};

}  // namespace ombrelix::simulator
