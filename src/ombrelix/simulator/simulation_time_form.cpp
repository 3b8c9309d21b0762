/*
 * Describes how SimulationTime is stored: its three fields in saving order, with the stamp left
 * out. The description is built once, on the first call, and reused after that.
 */
#include "ombrelix/simulator/simulation_time_form.hpp"

namespace ombrelix::simulator {

const record::RecordDesc& describe(record::Tag<SimulationTime>) {
    static const auto desc = record::RecordBuilder<SimulationTime>("SimulationTime")
                                 .field("start_block", &SimulationTime::start_block)
                                 .field("stop_block", &SimulationTime::stop_block)
                                 .field("block_provider", &SimulationTime::block_provider)
                                 .build();
    return desc;
}

}  // namespace ombrelix::simulator
