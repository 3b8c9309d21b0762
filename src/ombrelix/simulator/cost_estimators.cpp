#include "ombrelix/simulator/cost_estimators.hpp"

#include <cmath>

namespace ombrelix::simulator {

double ConstantDeviationEstimator::estimate(const ExecutionCostInputs&, const SpotOracle&, util::PcgRng&) const {
    return std::fabs(deviation_);
}

}  // namespace ombrelix::simulator
