#include "ombrelix/simulator/simulator.hpp"

#include <algorithm>
#include <limits>

#include "ombrelix/base/saturating.hpp"
#include "ombrelix/simulator/observable.hpp"
#include "ombrelix/simulator/simulation_clock.hpp"
#include "ombrelix/util/log.hpp"

namespace ombrelix::simulator {
namespace {

constexpr const char* kTarget = "simulator::simulator";
constexpr std::uint64_t kLastBlock = std::numeric_limits<std::uint64_t>::max();

}  // namespace

Simulator::Simulator(std::uint64_t observe_all_interval, bool collect_all_observables, SimulationTime time,
                     std::vector<std::unique_ptr<TxGenerator>> generators, LegacySimulatorMemPool mem_pool,
                     ObservableMapping observable_mapping, SharedState shared_state, std::uint64_t current_block,
                     Aggregations aggregations, util::PcgRng rng)
    : observe_all_interval(observe_all_interval),
      collect_all_observables(collect_all_observables),
      time(std::move(time)),
      generators(std::move(generators)),
      mem_pool(std::move(mem_pool)),
      observable_mapping(std::move(observable_mapping)),
      shared_state(std::move(shared_state)),
      current_block(current_block),
      aggregations(std::move(aggregations)),
      rng(rng) {}

Result<std::optional<SingleStepObservables>, Error> Simulator::step(PauseCheck pause) {
    if (stopped_) {
        return err(Error("Simulator stopped after an error at block " + std::to_string(stopped_->first) + ": " +
                         stopped_->second));
    }
    for (;;) {
        const std::uint64_t block = current_block;
        const SimulationClock clock(time, block);
        if (clock.is_finished()) return std::optional<SingleStepObservables>();
        // Historical sources load before any process draws: a failure here leaves the block untouched.
        if (auto loaded = shared_state.spot_oracle.ensure_loaded_for_block(clock, block); !loaded.ok()) {
            return err(std::move(loaded).error().into_error());
        }
        auto worked = work_block(block);
        if (!worked.ok()) {
            stopped_.emplace(block, worked.error().full_chain());
            return err(std::move(worked).error());
        }
        current_block = worked->next_block;
        if (worked->observed) return std::move(worked->observed);
        if (pause && pause()) return std::optional<SingleStepObservables>();
    }
}

bool Simulator::run_collect(StepCollector& collector) {
    for (;;) {
        auto observed = step();
        if (!observed.ok()) {
            collector.fail(std::move(observed).error());
            return true;
        }
        if (!*observed) return false;
        collector.collect(Metrics::from_step(**observed));
    }
}

Result<Simulator::Worked, Error> Simulator::work_block(std::uint64_t block) {
    // The consumers' fields, observed at the block before, are the generators' inputs.
    WithNextBlock<FieldSet> required = OMBRELIX_TRY(required_fields(block));
    Metrics inputs;
    if (!required.now.empty()) {
        const std::uint64_t previous = SimulationClock(time, block).previous_observable_block();
        inputs = Metrics::from_step(OMBRELIX_TRY(observe_plan(required.now, previous)));
    }

    auto gathered = gather_requests(mem_pool, time, block, inputs, shared_state, generators);
    if (!gathered.ok()) return err(std::move(gathered).error().into_error());
    const NextBlock hint = required.next_block.combined(*gathered);

    if (const std::size_t failed = execute_requests(block); failed > 0) {
        OMBRELIX_INFO(kTarget, "{} transaction(s) skipped at block {} (state divergence)", failed, block);
    }

    const std::uint64_t interval = observe_all_interval;
    if (interval == 0) return Worked{next_block_after(block, hint), std::nullopt};
    const std::uint64_t start = time.start_block.value;
    const std::uint64_t offset = (block >= start ? block - start : start - block) % interval;
    const NextBlock with_observation = hint.combined(NextBlock::at(saturating_add(block, interval - offset)));
    const std::uint64_t next = next_block_after(block, with_observation);
    if (offset != 0) return Worked{next, std::nullopt};

    if (collect_all_observables) return Worked{next, OMBRELIX_TRY(observe_all(block))};
    const WithNextBlock<FieldSet> wanted = OMBRELIX_TRY(required_fields(block));
    return Worked{next, OMBRELIX_TRY(observe_plan(wanted.now, block))};
}

Result<WithNextBlock<FieldSet>, Error> Simulator::required_fields(std::uint64_t block) {
    const SimulationClock clock(time, block);
    WithNextBlock<FieldSet> required;
    for (const auto& generator : generators) {
        ObservableConsumer* consumer = generator->as_observable_consumer();
        if (consumer == nullptr) continue;
        WithNextBlock<FieldSet> wanted = OMBRELIX_TRY(consumer->required_observables(shared_state.registry, clock));
        if (required.now.empty())
            required.now = std::move(wanted.now);
        else
            required.now.merge(wanted.now);
        required.next_block = required.next_block.combined(wanted.next_block);
    }
    if (!required.now.empty()) aggregations.add_inputs_of_required(required.now);
    return required;
}

std::size_t Simulator::execute_requests(std::uint64_t block) {
    std::vector<TxRequest> requests = std::move(mem_pool.tx);
    mem_pool.tx.clear();
    std::size_t failed = 0;
    for (TxRequest& request : requests) {
        if (!execution_cost_models.empty()) {
            if (const auto model = execution_cost_models.find(request.protocol); model != execution_cost_models.end()) {
                request = model->second.apply(std::move(request), time, block, shared_state, rng);
            }
        }
        std::optional<std::vector<Fee>> fees;
        if (!fee_models.empty()) {
            if (const auto model = fee_models.find(request.protocol); model != fee_models.end()) {
                fees = model->second->fees(request, shared_state);
            }
        }
        const core::EthAddr sender = request.sender;
        auto executed = shared_state.execute_transaction(time, block, std::move(request));
        if (!executed.ok()) {
            OMBRELIX_WARN(kTarget, "{}", executed.error().full_chain());
            failed_transactions_.add(block, executed.error());
            ++failed;
            continue;
        }
        if (fees) charge_fees(sender, *fees);
    }
    return failed;
}

std::uint64_t Simulator::next_block_after(std::uint64_t block, NextBlock hint) const {
    std::uint64_t limit = kLastBlock;
    if (time.stop_block) limit = saturating_add(time.stop_block->value, 1);
    if (hint.is_never()) return limit;
    return std::min(std::max(*hint.block(), saturating_add(block, 1)), limit);
}

std::uint64_t default_observe_interval(std::uint64_t start_block, std::optional<std::uint64_t> stop_block) {
    if (!stop_block) return 100;
    const std::uint64_t span = *stop_block >= start_block ? *stop_block - start_block : start_block - *stop_block;
    return std::max<std::uint64_t>(1, span / 100);
}

}  // namespace ombrelix::simulator
