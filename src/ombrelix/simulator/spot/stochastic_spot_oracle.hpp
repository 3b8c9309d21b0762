#pragma once
// A pair priced by a stochastic process: its price is the process's current value, moved once per worked
// block by one draw of the entry's normal source.
#include <cstdint>
#include <string>

#include "ombrelix/core/block_clock.hpp"
#include "ombrelix/simulator/spot/price_processes.hpp"
#include "ombrelix/simulator/spot/spot_data_source.hpp"
#include "ombrelix/simulator/state_runtime.hpp"

namespace ombrelix::simulator {

struct StochasticSpotOracle {
    SpotDataSource info;
    StateRuntime runtime;
    StochasticProcessKind process;
    NormalProcess normal_process;

    double current_value() const { return process.current_value(); }
    // Moves the process to the time of `block` (a block without a time reads the first known time) with
    // one normal draw, and returns the new value.
    double next_value(const core::BlockClock& clock, std::uint64_t block);

    std::string debug_text() const;
    friend bool operator==(const StochasticSpotOracle&, const StochasticSpotOracle&) = default;
};

}  // namespace ombrelix::simulator
