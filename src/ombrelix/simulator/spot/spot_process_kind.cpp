/*
 * Sends a pair's price query and its debug text to whichever oracle the variant holds. The custom
 * oracle reads the block's time from the clock. The historical one looks the pair up at the block.
 * The stochastic one ignores both.
 */
#include "ombrelix/simulator/spot/spot_process_kind.hpp"

#include "ombrelix/base/overloaded.hpp"

namespace ombrelix::simulator {

Result<double, SimulatorError> SpotProcessKind::value_at(const core::TokenSymbolPair& pair,
                                                         const core::BlockClock& clock, std::uint64_t block) const {
    return std::visit(
        Overloaded{
            [&](const CustomSpotOracle& s) { return s.value_at(clock, block); },
            [&](const HistoricalSpotOracle& s) { return s.value_at(pair, block); },
            [&](const StochasticSpotOracle& s) -> Result<double, SimulatorError> { return s.current_value(); },
        },
        *this);
}

std::string SpotProcessKind::debug_text() const {
    return std::visit(Overloaded{
                          [](const CustomSpotOracle& s) { return "Custom(" + s.debug_text() + ")"; },
                          [](const HistoricalSpotOracle& s) { return "Historical(" + s.debug_text() + ")"; },
                          [](const StochasticSpotOracle& s) { return "Stochastic(" + s.debug_text() + ")"; },
                      },
                      *this);
}

}  // namespace ombrelix::simulator
