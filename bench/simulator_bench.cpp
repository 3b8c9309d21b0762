// The step loop's cost per block.
// (a) blocks 0 to 1,000,000 with one actor that submits nothing (its generator hints every next block), no
//     protocol, no price process, no observation: the bare loop, in ns per block.
#include <cstdint>
#include <memory>
#include <optional>

#include <benchmark/benchmark.h>

#include "ombrelix/simulator/simulator.hpp"
#include "ombrelix/simulator/simulator_builder.hpp"

namespace {

using namespace ombrelix;
using namespace ombrelix::simulator;

class NoTokens final : public TokenLookup {
public:
    Result<void, Error> runtime() override { return {}; }
    Result<std::optional<TokenLookupInfo>, Error> find(const core::TokenSymbol&) override {
        return std::optional<TokenLookupInfo>();
    }
};

Simulator idle_run(std::uint64_t blocks) {
    auto shared = SharedStateBuilder::create(SpotOracleBuilder(core::TokenSymbol::create("USDC").value())).value();
    SimulatorBuilder builder(SimulationTime::make(0, blocks), std::move(shared));
    builder.observe_all_interval = 0;
    NoTokens tokens;
    (void)builder.add_actor(ActorBuilderRecord{core::Identifier::create("alice").value(), {}, {}}, tokens).value();
    return Simulator::setup(std::move(builder)).value();
}

void BM_IdleBlocks(benchmark::State& state) {
    constexpr std::uint64_t kBlocks = 1'000'000;
    for (auto _ : state) {
        state.PauseTiming();
        Simulator simulator = idle_run(kBlocks);
        state.ResumeTiming();
        auto result = simulator.step();
        benchmark::DoNotOptimize(result);
    }
    const double blocks = static_cast<double>(state.iterations()) * static_cast<double>(kBlocks + 1);
    // Seconds per block, shown with its prefix ("143ns").
    state.counters["time_per_block"] =
        benchmark::Counter(blocks, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["blocks_per_s"] = benchmark::Counter(blocks, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_IdleBlocks)->Unit(benchmark::kMillisecond);

}  // namespace
