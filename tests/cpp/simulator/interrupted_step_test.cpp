// A step that an interrupt ends inside a block (Ctrl-C in a callback) and the step after it: nothing of the
// block is lost and nothing done twice, so an interrupted run ends as the run that was not interrupted.
#include <gtest/gtest.h>

#include "ombrelix/core/caller_interrupt.hpp"
#include "ombrelix/fields/global_field.hpp"
#include "ombrelix/record/record.hpp"
#include "ombrelix/simulator/generic_payload.hpp"
#include "ombrelix/simulator/simulator_form.hpp"
#include "ombrelix/simulator/spot/spot_pool_lookup.hpp"
#include "simulator/document_value.hpp"
#include "simulator/simulator_fixture.hpp"

namespace ombrelix::simulator {
namespace {

using namespace testing;
using Stage = BlockInProgress::Stage;

// The caller's interrupt as a callback raises it: the engine's query reads this flag.
bool g_interrupted = false;

class InterruptQuery : public ::testing::Test {
protected:
    void SetUp() override {
        core::set_caller_interrupted_query([] { return g_interrupted; });
    }
    void TearDown() override {
        core::set_caller_interrupted_query(nullptr);
        g_interrupted = false;
    }
};

// Where the one interrupt of a run lands: the callback, the block, and how many times it has been met there.
struct Landing {
    // "next", "execute a" (the block's second request), "execute b" (its first) or "observe"
    std::string_view callback;
    std::uint64_t block;
};

struct ScriptedRun {
    Simulator simulator;
    std::shared_ptr<std::vector<std::string>> executed;   // the sources of the requests that ran, in order
    std::shared_ptr<std::vector<std::uint64_t>> asked_a;  // the blocks generator "a" was asked at
};

// Blocks 100 to 104, observed every 2 blocks, priced by a white-noise process; generators "a" and "b" send one
// request each per block to the protocol "pool" (b's first in the block), whose cost model draws from the
// simulator's generator; an observable generator publishes nothing. `landing`, when given, interrupts its
// callback once.
ScriptedRun run_of(std::optional<Landing> landing) {
    auto armed = std::make_shared<bool>(landing.has_value());
    const auto interrupt_here = [armed, landing](std::string_view callback, std::uint64_t block) {
        if (!*armed || landing->callback != callback || landing->block != block) return false;
        *armed = false;
        g_interrupted = true;
        return true;
    };

    SpotOracleBuilder spot(token("USDC"));
    const SimulationTime time = SimulationTime::make(100, 104);
    EXPECT_TRUE(spot.add_wgn_process(time, core::TokenSymbolPair::parse("WETH/USDC").value(),
                                     ProcessParameters{7, 2000.0, 2000.0, 10.0}, NoPoolLookup{})
                    .ok());
    SimulatorBuilder b(time, SharedStateBuilder::create(std::move(spot)).value());
    b.observe_all_interval = 2;

    auto executed = std::make_shared<std::vector<std::string>>();
    // Each request's cost draws from the simulator's generator: a request whose cost were drawn again after an
    // interrupt would leave the generator elsewhere.
    b.add_protocol_with_cost_model(
        std::make_unique<ScriptedProtocol>(
            "pool",
            [=](const ScriptedProtocol& self, SharedStateCtx& ctx, TxRequest&& r) -> Result<void, Error> {
                auto state = ctx.get_protocol_mut<CounterState>(self);
                state.set_field<&lift_counter_value>(&CounterState::value, state.get().value + 1);
                const std::uint64_t block = std::stoull(std::string(r.source.view().substr(0, 3)));
                if (interrupt_here("execute " + std::string(r.source.view().substr(3)), block)) {
                    return err(Error("KeyboardInterrupt"));
                }
                executed->push_back(std::string(r.source.view()));
                return {};
            }),
        ExecutionCostModel(std::make_unique<DrawingEstimator>(), std::make_unique<OrderTransformer>()));
    std::shared_ptr<std::vector<std::uint64_t>> asked_a;
    for (const std::string_view id : {"a", "b"}) {
        auto generator = std::make_unique<TestGenerator>(std::string(id));
        generator->hint = [](std::uint64_t block) { return NextBlock::at(block + 1); };
        generator->requests = [=](std::uint64_t block) -> Result<std::vector<TxRequest>, SimulatorError> {
            if (id == "b" && interrupt_here("next", block)) {
                return err(SimulatorError::generic(Error("KeyboardInterrupt")));
            }
            std::vector<TxRequest> out;
            out.push_back(
                request_for("pool", core::EthAddr{}, id == "b" ? 0.0 : 1.0, std::to_string(block) + std::string(id)));
            return out;
        };
        if (id == "a") asked_a = generator->asked;
        b.add_tx_generator(std::move(generator));
    }
    auto observer = std::make_unique<TestGenerator>("observer");
    observer->observable = true;
    observer->values = [=](std::uint64_t block) -> Result<ObservedValues, Error> {
        if (interrupt_here("observe", block)) return err(Error("KeyboardInterrupt"));
        return ObservedValues{};
    };
    b.add_tx_generator(std::move(observer));
    return ScriptedRun{Simulator::setup(std::move(b)).value(), executed, asked_a};
}

record::Value document(const Simulator& simulator) { return parsed(simulator_to_json(simulator).value()); }

// Steps to the end; an interrupted step is stepped again once the caller's interrupt is raised to Python.
std::vector<std::uint64_t> observed_to_the_end(Simulator& simulator) {
    std::vector<std::uint64_t> blocks;
    for (;;) {
        auto step = simulator.step();
        EXPECT_TRUE(step.ok()) << (step.ok() ? "" : step.error().full_chain());
        if (!step.ok()) return blocks;
        if (*step) {
            blocks.push_back((*step)->block);
        } else if (std::exchange(g_interrupted, false)) {
            continue;
        } else {
            return blocks;
        }
    }
}

TEST_F(InterruptQuery, AnInterruptedRunEndsAsTheRunThatWasNotInterrupted) {
    ScriptedRun clean = run_of(std::nullopt);
    const std::vector<std::uint64_t> clean_observed = observed_to_the_end(clean.simulator);
    ASSERT_EQ(clean_observed, (std::vector<std::uint64_t>{100, 102, 104}));
    for (const Landing landing : {Landing{"next", 101}, Landing{"execute a", 101}, Landing{"execute a", 102},
                                  Landing{"execute b", 103}, Landing{"observe", 102}, Landing{"next", 100}}) {
        SCOPED_TRACE(std::string(landing.callback) + " at block " + std::to_string(landing.block));
        ScriptedRun run = run_of(landing);
        EXPECT_EQ(observed_to_the_end(run.simulator), clean_observed);
        EXPECT_EQ(*run.executed, *clean.executed);
        EXPECT_EQ(*run.asked_a, *clean.asked_a);  // "a" answered before the interrupt and is not asked again
        EXPECT_EQ(document(run.simulator), document(clean.simulator));
        EXPECT_EQ(run.simulator.take_failed_transactions().transactions.count, 0u);
    }
}

TEST_F(InterruptQuery, TheInterruptedStepLeavesTheBlockWhereItStopped) {
    struct Case {
        std::string_view callback;
        std::vector<std::string> pending;  // the interrupted request, undone, and those after it, in order
        std::vector<std::string> executed;
    };
    for (const Case& c : {Case{"execute a", {"101a"}, {"100b", "100a", "101b"}},
                          Case{"execute b", {"101b", "101a"}, {"100b", "100a"}}}) {
        SCOPED_TRACE(c.callback);
        ScriptedRun run = run_of(Landing{c.callback, 101});
        ASSERT_EQ(run.simulator.step().value()->block, 100u);
        auto interrupted = run.simulator.step();
        ASSERT_TRUE(interrupted.ok());
        EXPECT_FALSE(interrupted->has_value());
        EXPECT_EQ(run.simulator.current_block(), 101u);
        ASSERT_TRUE(run.simulator.block_in_progress());
        EXPECT_EQ(run.simulator.block_in_progress()->stage, Stage::Executing);
        EXPECT_EQ(run.simulator.block_in_progress()->hint, NextBlock::at(102));
        std::vector<std::string> pending;
        for (const TxRequest& request : run.simulator.mem_pool().tx) pending.emplace_back(request.source.view());
        EXPECT_EQ(pending, c.pending);
        EXPECT_EQ(*run.executed, c.executed);
        EXPECT_EQ(run.simulator.take_failed_transactions().transactions.count, 0u);
    }
}

// A copy in memory of a simulator that an interrupt stopped inside a block goes on from there as the original
// does: the block's progress, its requests and the generator's state come along.
TEST_F(InterruptQuery, ACopyOfAnInterruptedRunEndsAsTheOriginal) {
    ScriptedRun clean = run_of(std::nullopt);
    observed_to_the_end(clean.simulator);
    for (const Landing landing : {Landing{"next", 101}, Landing{"execute a", 101}, Landing{"observe", 102}}) {
        SCOPED_TRACE(std::string(landing.callback) + " at block " + std::to_string(landing.block));
        ScriptedRun run = run_of(landing);
        while (!g_interrupted && run.simulator.current_block() <= 104) ASSERT_TRUE(run.simulator.step().ok());
        g_interrupted = false;
        ASSERT_TRUE(run.simulator.block_in_progress());
        Simulator copy = run.simulator.clone();
        EXPECT_EQ(observed_to_the_end(copy), observed_to_the_end(run.simulator));
        EXPECT_EQ(document(copy), document(clean.simulator));
        EXPECT_EQ(document(run.simulator), document(clean.simulator));
    }
}

// What a document keeps of a block whose generators were being asked reads back as it was: the answers with
// their ranks, the failures as the block's failure shows them, the hint and the inputs.
TEST(BlockInProgressRecord, AGatheringReadsBackAsItWasWritten) {
    BlockInProgress progress;
    progress.stage = Stage::Gathering;
    progress.hint = NextBlock::at(7);
    progress.gathering.add_failure(SimulatorError::BlockNotFound{5});
    std::vector<TxRequest> answer;
    for (const auto& [order, source] : {std::pair{2.0, "late"}, std::pair{1.0, "early"}}) {
        answer.push_back(request_for("pool", core::EthAddr{}, order, source));
        answer.back().payload = make_payload(GenericPayload{ident("swap"), {}});
    }
    progress.gathering.add_answer({std::move(answer), NextBlock::at(9)});
    const fields::SimulationField global(fields::BaseField{fields::DynField::make(fields::GlobalField{})});
    const ObservedValues inputs{{global, num::Decimal::from_i64(3)}};
    progress.inputs = inputs;

    const std::string text = record::to_json(SavedBlockInProgress::of(progress)).value();
    const auto saved = record::from_json<SavedBlockInProgress>(text);
    ASSERT_TRUE(saved.ok()) << saved.error().text();
    EXPECT_EQ(record::to_json(*saved).value(), text);
    BlockInProgress read = saved->restored();
    EXPECT_EQ(read.stage, Stage::Gathering);
    EXPECT_EQ(read.hint, NextBlock::at(7));
    EXPECT_EQ(read.inputs, inputs);
    EXPECT_EQ(read.gathering.asked, 2u);
    EXPECT_EQ(read.gathering.hint, NextBlock::at(9));

    LegacySimulatorMemPool pool;
    const auto written = queue_requests(pool, progress.gathering);
    const auto restored = queue_requests(pool, read.gathering);
    ASSERT_FALSE(restored.ok());
    EXPECT_EQ(restored.error().text(), written.error().text());
    EXPECT_EQ(restored.error().text(), "Generic errors: [BlockNotFound(5)]");
    std::vector<std::string> queued;
    for (const TxRequest& request : pool.tx) queued.emplace_back(request.source.view());
    EXPECT_EQ(queued, (std::vector<std::string>{"early", "late"}));
}

}  // namespace
}  // namespace ombrelix::simulator
