/*
 * Moves a stochastic pair's price one step forward and prints its four parts.
 */
#include "ombrelix/simulator/spot/stochastic_spot_oracle.hpp"

namespace ombrelix::simulator {

double StochasticSpotOracle::next_value(const core::BlockClock& clock, std::uint64_t block) {
    const std::int64_t t = clock.timestamp_or_first(block).seconds;
    // Each call uses up one draw from the normal source, so two calls for the same block move the
    // price twice.
    return process.next_value(t, normal_process.draw());
}

std::string StochasticSpotOracle::debug_text() const {
    return "StochasticSpotOracle { info: " + info.debug_text() + ", runtime: " + runtime.debug_text() +
           ", process: " + process.debug_text() + ", normal_process: " + normal_process.debug_text() + " }";
}

}  // namespace ombrelix::simulator
