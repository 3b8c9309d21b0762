/*
 * Applies an execution-cost model: the transformer extracts inputs, the estimator prices them, and
 * the transformer writes the cost into the request.
 */
#include "ombrelix/simulator/cost_models.hpp"

namespace ombrelix::simulator {

TxRequest ExecutionCostModel::apply(TxRequest&& request, const SimulationTime& time, std::uint64_t block,
                                    const SharedState& shared, util::PcgRng& rng) const {
    const SharedStateRef& view = shared.as_ref();
    const auto inputs = transformer->inputs(request, view);
    // With no inputs the estimator is skipped, so the generator draws nothing.
    if (!inputs) return std::move(request);
    const double cost = estimator->estimate(*inputs, view.spot_oracle, rng);
    return transformer->apply(std::move(request), cost, time, block, view);
}

}  // namespace ombrelix::simulator
