// Conditions of event actions: preparing one (parse, type check, field collection), evaluating it against
// a recorded history, and a whole run that records three samples per block and evaluates at every block.
// The registry is the one the fields tests build (tests/cpp/fields/registry_fixture.hpp); the run is
// synthetic from block 0.
#include <cstdint>
#include <string>

#include <benchmark/benchmark.h>

#include "fields/registry_fixture.hpp"
#include "ombrelix/expr/collect_fields.hpp"
#include "ombrelix/expr/condition.hpp"
#include "ombrelix/expr/condition_cell.hpp"
#include "ombrelix/expr/evaluation.hpp"
#include "ombrelix/simulator/simulation_clock.hpp"
#include "ombrelix/simulator/simulation_time.hpp"

namespace {

using namespace ombrelix;

// The actor's liquidity names its position, which the field requires.
constexpr std::string_view kCondition =
    "pool.dex_spot > 1.5 AND mean of common.market_spot:{pair=\"WETH/USDC\"} between t=t-days(1) and t > 1000 "
    "OR NOT alice.pool.liquidity:{position=p1} < 100";

const fields::SimulatorRegistry& registry() {
    static const fields::MetricRegistry metrics = fields::testing::test_registry();
    return metrics.registry();
}

struct Fields {
    fields::SimulationField dex_spot = fields::SimulationField::parse(registry(), "pool.dex_spot").value();
    fields::SimulationField market_spot =
        fields::SimulationField::parse(registry(), "common.market_spot:{pair=\"WETH/USDC\"}").value();
    fields::SimulationField liquidity =
        fields::SimulationField::parse(registry(), "alice.pool.liquidity:{position=p1}").value();
};

// The samples of one block. The market spot's daily mean stays under 1,000, so the first conjunction is
// false and every part of the condition is evaluated.
void record_block(expr::MetricHistory& history, const Fields& f, std::uint64_t block) {
    (void)history.record(f.dex_spot, block, num::Decimal::from_u64(2));
    (void)history.record(f.market_spot, block, num::Decimal::from_u64(900 + block % 10));
    (void)history.record(f.liquidity, block, num::Decimal::from_u64(50));
}

const simulator::SimulationTime& run_time() {
    static const simulator::SimulationTime time = simulator::SimulationTime::make(0, 1'000'000);
    return time;
}

// (a) Parse, type-check and collect the fields.
void BM_PrepareCondition(benchmark::State& state) {
    const simulator::SimulationClock clock(run_time(), 0);
    for (auto _ : state) {
        expr::ConditionCell cell{std::string(kCondition)};
        if (!cell.ensure_initialized(clock, registry())) state.SkipWithError("the condition does not check");
        benchmark::DoNotOptimize(cell.initialized());
    }
}
BENCHMARK(BM_PrepareCondition);

// (b) One evaluation at a block, every field sampled at every earlier block. The sample times are computed
// on the first evaluation and kept: `cold` measures an evaluation over a history read for the first time.
void BM_EvaluateAtBlock(benchmark::State& state) {
    const auto block = static_cast<std::uint64_t>(state.range(0));
    const bool cold = state.range(1) != 0;
    const Fields f;
    expr::MetricHistory history;
    for (std::uint64_t b = 0; b < block; ++b) record_block(history, f, b);
    const simulator::SimulationClock clock(run_time(), block);
    expr::ConditionCell cell{std::string(kCondition)};
    (void)cell.ensure_initialized(clock, registry());
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            expr::MetricHistory fresh = history;
            state.ResumeTiming();
            benchmark::DoNotOptimize(cell.eval({clock, registry(), fresh}));
            state.PauseTiming();
            fresh = {};
            state.ResumeTiming();
        } else {
            auto result = cell.eval({clock, registry(), history});
            if (!result) state.SkipWithError(result.error().text().c_str());
            benchmark::DoNotOptimize(result);
        }
    }
}
BENCHMARK(BM_EvaluateAtBlock)
    ->ArgNames({"block", "cold"})
    ->Args({7'200, 0})
    ->Args({100'000, 0})
    ->Args({7'200, 1})
    ->Args({100'000, 1})
    ->Unit(benchmark::kMicrosecond);

// (c) A run: at every block the previous block's three samples are recorded, then the condition is
// evaluated. Reports the time per block.
void BM_RecordAndEvaluateRun(benchmark::State& state) {
    const auto blocks = static_cast<std::uint64_t>(state.range(0));
    const Fields f;
    for (auto _ : state) {
        expr::MetricHistory history;
        expr::ConditionCell cell{std::string(kCondition)};
        for (std::uint64_t block = 1; block <= blocks; ++block) {
            record_block(history, f, block - 1);
            const simulator::SimulationClock clock(run_time(), block);
            auto result = cell.eval({clock, registry(), history});
            if (!result) {
                state.SkipWithError(result.error().text().c_str());
                break;
            }
            benchmark::DoNotOptimize(result);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(blocks));
}
BENCHMARK(BM_RecordAndEvaluateRun)
    ->ArgName("blocks")
    ->Arg(25'000)
    ->Arg(50'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
