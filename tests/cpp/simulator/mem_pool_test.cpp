/*
 * Tests how generators' answers are gathered and queued into the mem pool. FixedGenerator returns
 * set requests and a hint, or fails; CountingGenerator counts its calls and can fail once. gather
 * asks the generators until the asking completes, keeping each failure, then queues the requests.
 * The tests check the execution order, the earliest hint, failures reported together, resuming
 * after a failure, and debug texts.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "ombrelix/simulator/generic_payload.hpp"
#include "ombrelix/simulator/mem_pool.hpp"
#include "simulator/engine_fixture.hpp"

namespace ombrelix::simulator {
namespace {

using namespace testing;

// A generator that returns fixed requests (sources "<id><order>") and a fixed hint, or fails.
class FixedGenerator final : public TxGenerator {
public:
    // Each order becomes one request. A fails flag makes every call fail.
    FixedGenerator(std::string id, std::vector<double> orders, NextBlock hint, bool fails = false)
        : id_(std::move(id)), orders_(std::move(orders)), hint_(hint), fails_(fails) {}

    std::unique_ptr<TxGenerator> clone() const override { return std::make_unique<FixedGenerator>(*this); }
    std::string debug_text() const override { return "FixedGenerator"; }
    void write_record(record::Writer& w) const override { w.null(); }
    std::string_view type_tag() const override { return "FixedGenerator"; }
    GeneratorId id() const override { return GeneratorId(id_); }
    Result<WithNextBlock<std::vector<TxRequest>>, SimulatorError> next(const SimulationClock& clock, SharedState&,
                                                                       std::span<const TxRequest> pending,
                                                                       const Metrics&) override {
        // Holds the helpers to asking at block 100 with no pending requests shown to generators.
        EXPECT_TRUE(pending.empty());
        EXPECT_EQ(clock.current_block(), 100u);
        // Uses the current block, which is why the failure texts below read BlockNotFound(100).
        if (fails_) return err(SimulatorError::BlockNotFound{clock.current_block()});
        std::vector<TxRequest> requests;
        for (std::size_t i = 0; i < orders_.size(); ++i) {
            // Sources are id plus index: "a" with orders {5, 1} gives a0 at order 5 and a1 at
            // order 1.
            requests.push_back(request_for("pool", core::EthAddr{}, orders_[i], id_ + std::to_string(i)));
        }
        return WithNextBlock<std::vector<TxRequest>>{std::move(requests), hint_};
    }

private:
    std::string id_;
    std::vector<double> orders_;
    NextBlock hint_;
    bool fails_;
};

struct Gathered {
    std::vector<std::string> sources;
    Result<NextBlock, SimulatorError> result;
};

std::vector<std::string> sources_of(const LegacySimulatorMemPool& pool) {
    std::vector<std::string> sources;
    for (const TxRequest& request : pool.tx) sources.emplace_back(request.source.view());
    return sources;
}

// A pool with contents can be passed in to show what queue_requests does to requests already
// there.
Gathered gather(TxGenerators generators, LegacySimulatorMemPool pool = {}) {
    SharedState shared = make_shared_state();
    const SimulationTime time;
    GatheringProgress progress;
    // As the step does: a generator's failure is kept and the next one asked.
    while (true) {
        auto asked = ask_generators(progress, asking_order(generators), generators, SimulationClock(time, 100), shared,
                                    Metrics{});
        if (asked.ok()) break;
        progress.add_failure(std::move(asked).error());
    }
    auto result = queue_requests(pool, progress);
    return {sources_of(pool), std::move(result)};
}

// Builds a generator list from FixedGenerator values in argument order.
template <class... G>
TxGenerators generators(G... g) {
    TxGenerators out;
    (out.push_back(std::make_unique<FixedGenerator>(std::move(g))), ...);
    return out;
}

TEST(MemPool, ExecutionOrder) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::vector<FixedGenerator> generators;
        std::vector<std::string> expected;
    };
    const NextBlock never = NextBlock::never();
    const std::vector<Case> cases = {
        {{}, {}},
        // Equal orders interleave the generators, in id order.
        {{FixedGenerator("b", {0, 0}, never), FixedGenerator("a", {0, 0}, never)}, {"a0", "b0", "a1", "b1"}},
        {{FixedGenerator("a", {5, 1}, never), FixedGenerator("b", {3}, never)}, {"a1", "b0", "a0"}},
        // IEEE total order: -NaN first, -0 before +0, +NaN after +inf.
        {{FixedGenerator("a", {0.0, -0.0, nan, -nan, inf, -inf}, never)}, {"a3", "a5", "a1", "a0", "a4", "a2"}},
        {{FixedGenerator("b", {-0.0}, never), FixedGenerator("a", {0.0}, never)}, {"b0", "a0"}},
        // A prefix comes first; equal ids keep their list order.
        {{FixedGenerator("ab", {1}, never), FixedGenerator("a", {1}, never)}, {"a0", "ab0"}},
        {{FixedGenerator("x", {1, 1}, never), FixedGenerator("x", {1}, never)}, {"x0", "x0", "x1"}},
    };
    // Every generator here hints never, so the combined hint is never too.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        TxGenerators list;
        for (const auto& g : cases[i].generators) list.push_back(std::make_unique<FixedGenerator>(g));
        const Gathered gathered = gather(std::move(list));
        EXPECT_EQ(gathered.sources, cases[i].expected) << "case " << i;
        ASSERT_TRUE(gathered.result.ok());
        EXPECT_EQ(*gathered.result, NextBlock::never());
    }
}

TEST(MemPool, EarliestHint) {
    const Gathered gathered =
        gather(generators(FixedGenerator("a", {}, NextBlock::at(120)), FixedGenerator("b", {}, NextBlock::at(105)),
                          FixedGenerator("c", {}, NextBlock::never())));
    EXPECT_EQ(gathered.result.value(), NextBlock::at(105));
    // A block hint prints as Block(n); the never hint prints as Never.
    EXPECT_EQ(NextBlock::at(105).debug_text(), "Block(105)");
    EXPECT_EQ(NextBlock::never().debug_text(), "Never");
}

TEST(MemPool, FailuresAreReportedTogetherAfterTheOthersRequests) {
    LegacySimulatorMemPool stale;
    // A request already in the pool before gathering.
    stale.tx.push_back(request_for("pool", core::EthAddr{}, 0, "stale"));
    const Gathered gathered =
        gather(generators(FixedGenerator("c", {}, NextBlock::never(), true), FixedGenerator("b", {2}, NextBlock::at(1)),
                          FixedGenerator("a", {}, NextBlock::never(), true)),
               std::move(stale));
    // The stale request is gone, so queueing replaces the pool's contents. b's request is queued
    // even though the other two generators failed.
    EXPECT_EQ(gathered.sources, (std::vector<std::string>{"b0"}));
    ASSERT_FALSE(gathered.result.ok());
    // The two failures, from c and a, are joined into one error.
    EXPECT_EQ(gathered.result.error().text(), "Generic errors: [BlockNotFound(100), BlockNotFound(100)]");
}

// A generator that counts its calls and fails the first time when `fails_once`.
class CountingGenerator final : public TxGenerator {
public:
    CountingGenerator(std::string id, int* calls, bool fails_once = false)
        : id_(std::move(id)), calls_(calls), fails_once_(fails_once) {}

    std::unique_ptr<TxGenerator> clone() const override { return std::make_unique<CountingGenerator>(*this); }
    std::string debug_text() const override { return "CountingGenerator"; }
    void write_record(record::Writer& w) const override { w.null(); }
    std::string_view type_tag() const override { return "CountingGenerator"; }
    GeneratorId id() const override { return GeneratorId(id_); }
    Result<WithNextBlock<std::vector<TxRequest>>, SimulatorError> next(const SimulationClock&, SharedState&,
                                                                       std::span<const TxRequest>,
                                                                       const Metrics&) override {
        // The pre-increment makes the first call count as 1, so only that call can fail.
        if (++*calls_ == 1 && fails_once_) return err(SimulatorError::generic(Error("KeyboardInterrupt")));
        std::vector<TxRequest> requests;
        requests.push_back(request_for("pool", core::EthAddr{}, 0, id_));
        // The hint grows with each call, so a generator asked twice gives a later hint.
        return WithNextBlock<std::vector<TxRequest>>{std::move(requests), NextBlock::at(100 + *calls_)};
    }

private:
    std::string id_;
    int* calls_;
    bool fails_once_;
};

// The step asks again after an interrupt: the generators that answered are not asked twice.
TEST(MemPool, AGatheringStoppedByAFailureGoesOnWithTheGeneratorThatFailed) {
    int a = 0, b = 0, c = 0;
    TxGenerators list;
    list.push_back(std::make_unique<CountingGenerator>("c", &c));
    list.push_back(std::make_unique<CountingGenerator>("b", &b, true));
    list.push_back(std::make_unique<CountingGenerator>("a", &a));
    SharedState shared = make_shared_state();
    const SimulationClock clock(SimulationTime(), 100);
    LegacySimulatorMemPool pool;
    GatheringProgress progress;

    // Computed once and reused for both asks, so resuming walks the same sequence.
    const std::vector<std::size_t> order = asking_order(list);
    EXPECT_FALSE(ask_generators(progress, order, list, clock, shared, Metrics{}).ok());
    // One generator answered before b failed.
    EXPECT_EQ(progress.asked, 1u);
    ASSERT_TRUE(ask_generators(progress, order, list, clock, shared, Metrics{}).ok());
    auto queued = queue_requests(pool, progress);
    ASSERT_TRUE(queued.ok());
    // a and c answer on their first call with 101, and b on its second with 102, so the earliest
    // is 101.
    EXPECT_EQ(*queued, NextBlock::at(101));
    // All three requests have order 0, so they are queued by generator id regardless of list or
    // asking order.
    EXPECT_EQ(sources_of(pool), (std::vector<std::string>{"a", "b", "c"}));
    // Only b was asked twice. A generator that answered before the failure is not asked again.
    EXPECT_EQ((std::vector<int>{a, b, c}), (std::vector<int>{1, 2, 1}));
    EXPECT_EQ(progress.asked, 0u);  // left empty for the next block
}

TEST(MemPool, DebugTexts) {
    core::EthAddr sender;
    sender.bytes.fill(0xab);
    std::string ab;
    // Forty hex digits, one pair per byte of the 20-byte address filled with 0xab.
    for (int i = 0; i < 20; ++i) ab += "ab";
    LegacySimulatorMemPool pool;
    pool.tx.push_back(request_for("pool_a", sender, 1.5));
    pool.tx.back().payload = make_payload(GenericPayload{ident("swap"), {}});
    // The protocol prints doubly wrapped as Identifier(Identifier(...)), and the payload prints
    // through its own debug text.
    EXPECT_EQ(pool.debug_text(),
              "LegacySimulatorMemPool { tx: [TxRequest { protocol: Identifier(Identifier(SharedStr(\"pool_a\"))), "
              "source: SharedStr(\"alice\"), sender: EthAddr(0x" +
                  ab +
                  "), order: 1.5, payload: GenericPayload { name: Identifier(SharedStr(\"swap\")), args: {} } }] }");
}

}  // namespace
}  // namespace ombrelix::simulator
