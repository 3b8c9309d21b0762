/*
 * Deep-copies a simulator. Owned polymorphic members are copied through their own clone methods:
 * generators, fee models and mem-pool requests. The shared state is copied through
 * SharedState::clone, and value members are copied directly. The copy constructor then rebuilds
 * the generators' inputs for a block interrupted after observation. queued_requests sums the queue
 * length of every generator.
 */
#include "ombrelix/simulator/simulation_clock.hpp"
#include "ombrelix/simulator/simulator.hpp"

namespace ombrelix::simulator {
namespace {

// Keeps the order of `members`, and every element must be non-null because each one is
// dereferenced.
template <class Member>
std::vector<std::unique_ptr<Member>> clones(const std::vector<std::unique_ptr<Member>>& members) {
    std::vector<std::unique_ptr<Member>> copies;
    copies.reserve(members.size());
    for (const auto& member : members) copies.push_back(member->clone());
    return copies;
}

// Each protocol keeps its own model key, with the model itself cloned rather than shared.
FeeModels clones(const FeeModels& models) {
    FeeModels copies;
    for (const auto& [protocol, model] : models) copies.emplace(protocol, model->clone());
    return copies;
}

// Requests are cloned one by one into a copy reserved to the pool's size.
LegacySimulatorMemPool clone_of(const LegacySimulatorMemPool& pool) {
    LegacySimulatorMemPool copy;
    copy.tx.reserve(pool.tx.size());
    for (const TxRequest& request : pool.tx) copy.tx.push_back(request.clone());
    return copy;
}

}  // namespace

// The CloneOf tag selects the copying constructor below.
Simulator Simulator::clone() const { return Simulator(CloneOf{}, *this); }

std::size_t Simulator::queued_requests() const {
    std::size_t requests = 0;
    for (const auto& generator : generators_) requests += generator->queued_requests();
    return requests;
}

// The scratch kept from block to block is left to be rebuilt, but for the generators' inputs of a block stopped
// after they were observed, which its next step reads.
Simulator::Simulator(CloneOf, const Simulator& other)
    : observe_all_interval_(other.observe_all_interval_),
      collect_all_observables_(other.collect_all_observables_),
      time_(other.time_),
      generators_(clones(other.generators_)),
      mem_pool_(clone_of(other.mem_pool_)),
      observable_mapping_(other.observable_mapping_),
      shared_state_(other.shared_state_.clone()),
      current_block_(other.current_block_),
      aggregations_(other.aggregations_),
      execution_cost_models_(other.execution_cost_models_),
      fee_models_(clones(other.fee_models_)),
      rng_(other.rng_),
      block_in_progress_(other.block_in_progress_),
      stopped_(other.stopped_),
      input_values_(other.input_values_) {
    // The inputs are rebuilt only when the interrupted block had already observed them. The clock
    // needs time_ and current_block_, which are initialised above.
    if (block_in_progress_ && block_in_progress_->inputs_observed) {
        inputs_of(input_values_, SimulationClock(time_, current_block_).previous_observable_block());
    }
}

}  // namespace ombrelix::simulator
