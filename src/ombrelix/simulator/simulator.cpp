#include "ombrelix/simulator/simulator.hpp"

#include <algorithm>
#include <iterator>
#include <limits>

#include "ombrelix/base/saturating.hpp"
#include "ombrelix/core/caller_interrupt.hpp"
#include "ombrelix/simulator/observable.hpp"
#include "ombrelix/simulator/simulation_clock.hpp"
#include "ombrelix/util/log.hpp"

namespace ombrelix::simulator {
namespace {

constexpr const char* kTarget = "simulator::simulator";
constexpr std::uint64_t kLastBlock = std::numeric_limits<std::uint64_t>::max();

}  // namespace

// The scratch starts empty, but for the generators' inputs of a block stopped after they were observed, which
// its next step reads as series.
Simulator::Simulator(Parts parts) : parts_(std::move(parts)) {
    if (parts_.block_in_progress && parts_.block_in_progress->inputs) {
        inputs_of(*parts_.block_in_progress->inputs,
                  SimulationClock(parts_.time, parts_.current_block).previous_observable_block());
    }
}

std::vector<PendingQueue> Simulator::queues_with_requests() const {
    std::vector<PendingQueue> queues;
    for (const auto& generator : parts_.generators) generator->add_queues_with_requests(queues);
    return queues;
}

Result<std::optional<SingleStepObservables>, Error> Simulator::step(const PauseCheck& pause) {
    if (parts_.stopped) return err(parts_.stopped->error());
    for (;;) {
        const std::uint64_t block = parts_.current_block;
        const SimulationClock clock(parts_.time, block);
        if (clock.is_finished()) return std::optional<SingleStepObservables>();
        if (!parts_.block_in_progress) {
            // Historical sources load before any process draws: a failure here leaves the block untouched.
            if (auto loaded = parts_.shared_state.spot_oracle().ensure_loaded_for_block(clock, block); !loaded.ok()) {
                return err(std::move(loaded).error().into_error());
            }
            parts_.block_in_progress.emplace();
        }
        BlockInProgress& progress = *parts_.block_in_progress;
        auto worked = work_block(block, progress);
        if (!worked.ok()) {
            parts_.block_in_progress.reset();
            parts_.stopped = StoppedRun{block, worked.error().full_chain()};
            return err(std::move(worked).error());
        }
        if (!*worked) return std::optional<SingleStepObservables>();  // interrupted: the next step goes on
        parts_.current_block = progress.next_block;
        std::optional<SingleStepObservables> observed = std::move(progress.observed);
        if (progress.inputs) scratch_->spare_inputs = std::move(*progress.inputs);  // its room serves the next block's
        parts_.block_in_progress.reset();
        if (observed) return observed;
        if (pause && pause()) return std::optional<SingleStepObservables>();
    }
}

Result<bool, Error> Simulator::work_block(std::uint64_t block, BlockInProgress& progress) {
    for (;;) {
        auto worked = work_stages(block, progress);
        if (worked.ok()) return true;
        // Where the step tells an interrupt from a failure (the shared state asks only to leave an interrupted
        // request out of its log): the stage stays where the failure left it.
        if (core::caller_interrupted()) {
            // What executed is gone from the mem pool: it holds the interrupted request and those after it.
            const auto executed = static_cast<std::ptrdiff_t>(std::exchange(progress.executed, 0));
            parts_.mem_pool.tx.erase(parts_.mem_pool.tx.begin(), parts_.mem_pool.tx.begin() + executed);
            return false;
        }
        OMBRELIX_TRY(carry_failure(block, progress, std::move(worked).error()));
    }
}

Result<void, Error> Simulator::work_stages(std::uint64_t block, BlockInProgress& progress) {
    using Stage = BlockInProgress::Stage;
    // One pass falls through every stage left, so that a block without failures takes one branch here. The stage
    // moves on here, to the case below, once its work is done: a stage function only works, and a failure (an
    // interrupt too) leaves the stage where it was.
    switch (progress.stage) {
        case Stage::Loaded:
            OMBRELIX_TRY(observe_inputs(block, progress));
            progress.stage = Stage::Gathering;
            [[fallthrough]];
        case Stage::Gathering:
            OMBRELIX_TRY(ask_generators(block, progress));
            progress.stage = Stage::Gathered;
            [[fallthrough]];
        case Stage::Gathered:
            OMBRELIX_TRY(queue_requests(progress));
            progress.stage = Stage::Executing;
            [[fallthrough]];
        case Stage::Executing:
            OMBRELIX_TRY(execute_requests(block, progress));
            progress.stage = Stage::Executed;
            [[fallthrough]];
        case Stage::Executed:
            OMBRELIX_TRY(finish_block(block, progress));
            progress.stage = Stage::Done;
            [[fallthrough]];
        case Stage::Done: break;
    }
    return {};
}

Result<void, Error> Simulator::carry_failure(std::uint64_t block, BlockInProgress& progress, Error failure) {
    using Stage = BlockInProgress::Stage;
    // Every stage is named, so that a new one is a question here (-Wswitch) before it is a failure that stops
    // the simulator.
    switch (progress.stage) {
        case Stage::Gathering: {
            const SimulatorError* own = SimulatorError::from_error(failure);
            progress.gathering.add_failure(own != nullptr ? *own : SimulatorError::generic(std::move(failure)));
            return {};
        }
        case Stage::Executing:
            OMBRELIX_WARN(kTarget, "{}", failure.full_chain());
            failed_transactions_.add(block, failure);
            ++progress.failed;
            ++progress.executed;
            progress.next_costed = false;
            return {};
        case Stage::Loaded:
        case Stage::Gathered:
        case Stage::Executed:
        case Stage::Done: return err(std::move(failure));
    }
    return err(std::move(failure));
}

// The stages are inline: work_stages is their one caller, and an idle block passes through every one of them.
inline Result<void, Error> Simulator::observe_inputs(std::uint64_t block, BlockInProgress& progress) {
    const WithNextBlock<const FieldSet*> required = OMBRELIX_TRY(required_fields(block));
    if (required.now != nullptr) {
        const std::uint64_t previous = SimulationClock(parts_.time, block).previous_observable_block();
        if (!progress.inputs) progress.inputs.emplace(std::move(scratch_->spare_inputs));  // the last block's room
        OMBRELIX_TRY(observe_planned(plan_for(*required.now), previous, *progress.inputs));
        inputs_of(*progress.inputs, previous);
    } else {
        progress.inputs.reset();
    }
    progress.hint = required.next_block;
    return {};
}

inline Result<void, Error> Simulator::ask_generators(std::uint64_t block, BlockInProgress& progress) {
    static const Metrics no_inputs;
    const Metrics& inputs = progress.inputs ? scratch_->inputs : no_inputs;
    // The generators and their ids stay as they are for the simulator's life.
    if (scratch_->asking_order.size() != parts_.generators.size())
        scratch_->asking_order = asking_order(parts_.generators);
    auto asked = simulator::ask_generators(progress.gathering, scratch_->asking_order, parts_.generators,
                                           SimulationClock(parts_.time, block), parts_.shared_state, inputs);
    if (!asked.ok()) return err(std::move(asked).error().into_error());
    return {};
}

inline Result<void, Error> Simulator::queue_requests(BlockInProgress& progress) {
    auto hint = simulator::queue_requests(parts_.mem_pool, progress.gathering);
    if (!hint.ok()) return err(std::move(hint).error().into_error());
    progress.hint = progress.hint.combined(*hint);
    return {};
}

inline Result<void, Error> Simulator::execute_requests(std::uint64_t block, BlockInProgress& progress) {
    for (; progress.executed < parts_.mem_pool.tx.size(); ++progress.executed) {
        TxRequest& request = parts_.mem_pool.tx[progress.executed];
        // A request put back by an interrupt went through its cost model already (and drew from the rng).
        if (!std::exchange(progress.next_costed, true) && !parts_.execution_cost_models.empty()) {
            if (const auto model = parts_.execution_cost_models.find(request.protocol);
                model != parts_.execution_cost_models.end()) {
                request = model->second.apply(std::move(request), parts_.time, block, parts_.shared_state, parts_.rng);
            }
        }
        std::optional<std::vector<Fee>> fees;
        if (!parts_.fee_models.empty()) {
            if (const auto model = parts_.fee_models.find(request.protocol); model != parts_.fee_models.end()) {
                fees = model->second->fees(request, parts_.shared_state);
            }
        }
        const core::EthAddr sender = request.sender;
        TxRequest given = request;  // left in its place, as it was, for the step to tell what became of it
        auto executed = parts_.shared_state.execute_transaction(parts_.time, block, std::move(request));
        if (!executed.ok()) {
            request = std::move(given);
            return err(std::move(executed).error());
        }
        progress.next_costed = false;
        if (fees) charge_fees(block, sender, *fees);
        note_if_unpaid(given);
    }
    parts_.mem_pool.tx.clear();
    progress.executed = 0;
    if (progress.failed > 0) {
        OMBRELIX_INFO(kTarget, "{} transaction(s) skipped at block {} (state divergence)", progress.failed, block);
    }
    return {};
}

inline Result<void, Error> Simulator::finish_block(std::uint64_t block, BlockInProgress& progress) {
    const std::uint64_t interval = parts_.observe_all_interval;
    NextBlock next = progress.hint;
    if (interval != 0) {
        const std::uint64_t start = parts_.time.start_block.value;
        const std::uint64_t offset = (block >= start ? block - start : start - block) % interval;
        next = next.combined(NextBlock::at(saturating_add(block, interval - offset)));
        if (offset == 0 && parts_.collect_all_observables) {
            progress.observed = OMBRELIX_TRY(observe_all(block));
        } else if (offset == 0) {
            const WithNextBlock<const FieldSet*> wanted = OMBRELIX_TRY(required_fields(block));
            progress.observed = OMBRELIX_TRY(observe_plan(wanted.now != nullptr ? *wanted.now : FieldSet(), block));
        }
    }
    progress.next_block = next_block_after(block, next);
    return {};
}

Result<WithNextBlock<const FieldSet*>, Error> Simulator::required_fields(std::uint64_t block) {
    const SimulationClock clock(parts_.time, block);
    WithNextBlock<const FieldSet*> required{nullptr};
    if (scratch_->consumers.size() != parts_.generators.size()) scratch_->consumers.resize(parts_.generators.size());
    for (std::size_t i = 0; i < parts_.generators.size(); ++i) {
        ObservableConsumer* consumer = parts_.generators[i]->as_observable_consumer();
        if (consumer == nullptr) continue;
        const WithNextBlock<const FieldSet*> wanted = OMBRELIX_TRY(
            consumer->required_observables_view(parts_.shared_state.registry(), clock, scratch_->consumers[i]));
        if (!wanted.now->empty()) {
            if (required.now == nullptr) {
                required.now = wanted.now;
            } else {
                if (required.now != &scratch_->required) scratch_->required = *required.now;
                scratch_->required.insert(wanted.now->begin(), wanted.now->end());
                required.now = &scratch_->required;
            }
        }
        required.next_block = required.next_block.combined(wanted.next_block);
    }
    return required;
}

std::uint64_t Simulator::next_block_after(std::uint64_t block, NextBlock hint) const {
    std::uint64_t limit = kLastBlock;
    if (parts_.time.stop_block) limit = saturating_add(parts_.time.stop_block->value, 1);
    if (hint.is_never()) return limit;
    return std::min(std::max(*hint.block(), saturating_add(block, 1)), limit);
}

std::uint64_t default_observe_interval(std::uint64_t start_block, std::optional<std::uint64_t> stop_block) {
    if (!stop_block) return 100;
    const std::uint64_t span = *stop_block >= start_block ? *stop_block - start_block : start_block - *stop_block;
    return std::max<std::uint64_t>(1, span / 100);
}

}  // namespace ombrelix::simulator
