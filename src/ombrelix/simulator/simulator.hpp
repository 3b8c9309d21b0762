#pragma once
// One simulation run and its step. A step works through blocks from `current_block` until it reaches an
// observation block (every `observe_all_interval` blocks from the start block) and returns that block's
// observables; blocks with neither a generator's hint nor a due observation are skipped. Per block: the spot
// oracle's sources are brought to the block; the observable consumers name the fields they need, which are
// observed at the block before and handed to every generator; the generators' requests are gathered in
// execution order; each request gets its execution cost and fees from its protocol's models, is executed
// (undone when it fails) and, when it succeeded, pays its fees.
//
// A failure while the spot oracle is brought to a block leaves the block to be tried again by the next
// step. Any later failure stops the simulator: the requests of the block may have been taken from their
// generators and executed in part, so working the block again would not redo it. Every later step fails
// with "Simulator stopped after an error at block <B>: <the failure>" (stopped_run.hpp), in a copy and in a run
// read back from its document too.
//
// Failures inside a block that the block goes on past: a generator's (its requests are missing; the block
// fails once every generator answered) and a request's (undone, counted and warned of; the next one runs).
//
// An interrupt is no failure: a failure while the caller is interrupted (core::caller_interrupted: Ctrl-C in a
// Python callback or in a wait) ends the step at once, with `current_block` unchanged and the block's progress
// kept (block_in_progress.hpp), and the next step goes on from there. An interrupted request is undone, not
// counted as failed, and stays in the mem pool with the requests after it, which the next step executes first.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/core/cached.hpp"
#include "ombrelix/simulator/aggregations.hpp"
#include "ombrelix/simulator/block_in_progress.hpp"
#include "ombrelix/simulator/cost_models.hpp"
#include "ombrelix/simulator/failed_transactions.hpp"
#include "ombrelix/simulator/mem_pool.hpp"
#include "ombrelix/simulator/metrics.hpp"
#include "ombrelix/simulator/observable_owner.hpp"
#include "ombrelix/simulator/observation_plan.hpp"
#include "ombrelix/simulator/shared_state.hpp"
#include "ombrelix/simulator/simulation_time.hpp"
#include "ombrelix/simulator/stopped_run.hpp"
#include "ombrelix/simulator/tx_generator.hpp"
#include "ombrelix/util/pcg_rng.hpp"

namespace ombrelix::simulator {

struct SimulatorBuilder;

class Simulator {
public:
    // Every part of a run, listed once: set-up assembles them, a copy is the compiler's copy of them (each part's
    // type says how it copies: the generators, protocols and models by their own clones, an actor's queue
    // shared, the requests copied, the runtime and the data client shared), and the engine document is the
    // record of them (simulator_form.cpp builds it from all of them, so that a part added here is a compile error
    // there until it has its place in the document). What the step keeps only to go faster lives outside.
    struct Parts {
        std::uint64_t observe_all_interval;
        bool collect_all_observables;
        SimulationTime time;
        TxGenerators generators{};
        LegacySimulatorMemPool mem_pool{};
        ObservableMapping observable_mapping{};
        SharedState shared_state;
        std::uint64_t current_block;  // the run goes on from here
        Aggregations aggregations{};
        util::PcgRng rng;
        FeeModels fee_models{};
        ExecutionCostModels execution_cost_models{};
        std::optional<BlockInProgress> block_in_progress{};  // the block at current_block, when a step ended in it
        std::optional<StoppedRun> stopped{};                 // set when a step failed past the spot oracle
    };
    explicit Simulator(Parts parts);

    // Builds a simulator from its builder; see simulator_setup.cpp.
    static Result<Simulator, Error> setup(SimulatorBuilder builder);

    // An independent copy in memory that goes on as this one would: every part copied (an actor's copy shares
    // its queue, so a request submitted through its handle is handed out once, by whichever simulator asks
    // first). The tally of failed transactions starts empty. The one way to copy a simulator.
    Simulator clone() const { return Simulator(parts_); }
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;
    Simulator(Simulator&&) = default;
    Simulator& operator=(Simulator&&) = default;
    // The queues that a clone shares while requests wait in them (TxGenerator::add_queues_with_requests), of
    // every generator.
    std::vector<PendingQueue> queues_with_requests() const;

    // The parts, read-only: only the step changes them.
    const Parts& parts() const noexcept { return parts_; }
    std::uint64_t observe_all_interval() const noexcept { return parts_.observe_all_interval; }
    bool collect_all_observables() const noexcept { return parts_.collect_all_observables; }
    const SimulationTime& time() const noexcept { return parts_.time; }
    const TxGenerators& generators() const noexcept { return parts_.generators; }
    const LegacySimulatorMemPool& mem_pool() const noexcept { return parts_.mem_pool; }
    const ObservableMapping& observable_mapping() const noexcept { return parts_.observable_mapping; }
    const SharedState& shared_state() const noexcept { return parts_.shared_state; }
    std::uint64_t current_block() const noexcept { return parts_.current_block; }
    const Aggregations& aggregations() const noexcept { return parts_.aggregations; }
    const util::PcgRng& rng() const noexcept { return parts_.rng; }
    const FeeModels& fee_models() const noexcept { return parts_.fee_models; }
    const ExecutionCostModels& execution_cost_models() const noexcept { return parts_.execution_cost_models; }
    const std::optional<BlockInProgress>& block_in_progress() const noexcept { return parts_.block_in_progress; }
    const std::optional<StoppedRun>& stopped() const noexcept { return parts_.stopped; }

    // Asked after each worked block that is no observation block; true ends the step there.
    using PauseCheck = std::function<bool()>;

    // The observables of the next observation block, or none once the run is over. When `pause` ends the
    // step early, or an interrupt ends it inside a block, it also returns none, and the next step goes on
    // from where it stopped: the caller tells the two apart (the Python run looks for the interrupt).
    Result<std::optional<SingleStepObservables>, Error> step(const PauseCheck& pause = {});

    // The transactions that failed and the fees not charged since the last call (none after a build, a copy or
    // a reading); the tally starts again empty.
    FailedTransactions take_failed_transactions() noexcept { return std::exchange(failed_transactions_, {}); }
    const FailedTransactions& failed_transactions() const noexcept { return failed_transactions_; }

    // The observation at `block` of the fields `consumers` want and of the aggregates' inputs among them,
    // aggregates computed, with the block's time.
    Result<SingleStepObservables, Error> observe_plan(const FieldSet& consumers, std::uint64_t block);
    // Every observable protocol and generator observed in full at `block`, every aggregate computed.
    Result<SingleStepObservables, Error> observe_all(std::uint64_t block);

private:
    // The block's work, stage by stage, from the stage `progress` holds, until it is done (true) or an
    // interrupt ends it (false).
    Result<bool, Error> work_block(std::uint64_t block, BlockInProgress& progress);
    // The stages from the one `progress` holds to the block's end, moving `progress.stage` on after each; the
    // first failure stops them, the stage left where it was.
    Result<void, Error> work_stages(std::uint64_t block, BlockInProgress& progress);
    // A failure the block goes on past (a generator's or a request's), taken into `progress`; any other is
    // given back.
    Result<void, Error> carry_failure(std::uint64_t block, BlockInProgress& progress, Error failure);
    // The stages' work (work_stages moves the stage on). Loaded: the fields the consumers want, observed at the
    // block before, are the generators' inputs. Gathering: the generators not yet asked. Gathered: their requests
    // into the mem pool. Executing: the requests not yet executed, in order; each gets its cost and fees from its
    // protocol's models. Executed: the block's observation, when it is an observation block, and the block after
    // it.
    Result<void, Error> observe_inputs(std::uint64_t block, BlockInProgress& progress);
    Result<void, Error> ask_generators(std::uint64_t block, BlockInProgress& progress);
    Result<void, Error> queue_requests(BlockInProgress& progress);
    Result<void, Error> execute_requests(std::uint64_t block, BlockInProgress& progress);
    Result<void, Error> finish_block(std::uint64_t block, BlockInProgress& progress);
    // The fields the consumers want at `block` (none when they want none; a consumer's own set when it is the
    // only one that wants any, else their union in the scratch's `required`) and their combined hint.
    Result<WithNextBlock<const FieldSet*>, Error> required_fields(std::uint64_t block);
    // The plan of the fields `consumers` want: the last one when they want the same fields.
    ObservationPlan& plan_for(const FieldSet& consumers);
    // The plan's observation at `block` into `values`, aggregates computed.
    Result<void, Error> observe_planned(ObservationPlan& plan, std::uint64_t block, ObservedValues& values);
    // The generators' inputs: `values`, observed at `block`, as a one-point series per field.
    const Metrics& inputs_of(const ObservedValues& values, std::uint64_t block);
    // The fees of a request that succeeded at `block`, charged to its sender (simulator_fees.cpp).
    void charge_fees(std::uint64_t block, const core::EthAddr& sender, const std::vector<Fee>& fees);
    // Notes the source of a request that succeeded when no wallet paid for it by mistake, likely
    // (simulator_unpaid.cpp).
    void note_if_unpaid(const TxRequest& request);
    // The block after `block`: the earliest hint (one at or before `block` counting as block + 1), never
    // past the stop block + 1.
    std::uint64_t next_block_after(std::uint64_t block, NextBlock hint) const;

    // What the step keeps from block to block only to go faster (rebuilt when missing): the plan of the fields
    // last required (and room for the fields required), the generators' last inputs as series, each
    // observable's last answer of an observation in full (protocols in the protocol map's order, then
    // generators), and the sources of the generators' walletless requests, looked for when first needed.
    struct StepScratch {
        std::optional<ObservationPlan> plan;
        std::vector<FieldSet> consumers;        // a place for each generator's required fields
        std::vector<std::size_t> asking_order;  // the generators' positions in the order they are asked
        FieldSet required;
        Metrics inputs;
        ObservedValues spare_inputs;  // the room of the last block's inputs
        std::vector<ObservedValues> full_answers;
        std::optional<std::vector<core::SharedStr>> walletless_sources;  // the generators' (walletless_source)
    };

    Parts parts_;
    FailedTransactions failed_transactions_;  // the tally since the last take; not saved
    core::Cached<StepScratch> scratch_;
};

// The default observation interval of a configured run: a hundredth of its span of blocks, at least 1;
// 100 when the span is not known (no stop block).
std::uint64_t default_observe_interval(std::uint64_t start_block, std::optional<std::uint64_t> stop_block);

}  // namespace ombrelix::simulator
