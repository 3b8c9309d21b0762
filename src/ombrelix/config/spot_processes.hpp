#pragma once
// The price processes of a configuration's spot list, for a spot-oracle builder: white noise, Brownian
// motion and Ornstein-Uhlenbeck processes from their parameters, custom series from their points. Entry i
// of the list is seeded with `seed` + i (wrapping at 2^64), so that two runs of one configuration draw the
// same prices and the pairs of one run draw apart.
#include <cstdint>
#include <vector>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/config/spot_list.hpp"
#include "ombrelix/simulator/simulation_time.hpp"
#include "ombrelix/simulator/spot/spot_oracle_builder.hpp"
#include "ombrelix/simulator/spot/spot_pool_lookup.hpp"

namespace ombrelix::config {

// How the entries find their pair's pool: the stochastic processes through `stochastic` (a synthetic run's
// finds none, so it needs no data service), the historical entries through `historical` (the data
// library's: their prices are the pool's recorded rates).
struct SpotPoolLookups {
    const simulator::SpotPoolLookup& stochastic;
    const simulator::SpotPoolLookup& historical;
};

// The processes in list order; the first entry that cannot be made ends it with its error.
Result<std::vector<simulator::SpotProcessEntry>, Error> spot_list_to_processes(const std::vector<Spot>& entries,
                                                                               const simulator::SimulationTime& time,
                                                                               std::uint64_t seed,
                                                                               const SpotPoolLookups& pools);

}  // namespace ombrelix::config
