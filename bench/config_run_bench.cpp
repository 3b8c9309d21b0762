// A configured simulation with many event generators: 1,000 actors, each with 10 continuous events of 3
// actions (small raw swaps on one native WETH/USDC pool; events every 1,000 blocks, staggered by 100 blocks,
// so 3,000 swaps every 100 blocks).
// (a) the configuration read, converted and set up into a simulator: time per build;
// (b) the run over 10,000 blocks: blocks per second (counter "blocks").
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include <benchmark/benchmark.h>

#include "ombrelix/config/native_protocol_factory.hpp"
#include "ombrelix/config/simulator_builder_conversion.hpp"
#include "ombrelix/simulator/simulator.hpp"

namespace {

using namespace ombrelix;

constexpr int kActors = 1000;
constexpr int kEvents = 10;
constexpr int kActions = 3;
// timestamp_end is derived from this at 12 s a block: 1438269973 + 12 × 10,000 = 1438389973.
constexpr std::uint64_t kBlocks = 10'000;

std::string configuration() {
    // Synthetic time from timestamps: 12 s a block from block 0.
    std::string text = R"(version: 1.0.0
common:
  timestamp_start: 1438269973
  timestamp_end: )" + std::to_string(1438269973 + 12 * kBlocks) +
                       R"(
  numeraire: USDC
  collect_all_observables: false
  block_step_metrics: 1000
simulation_environment:
  seed: 7
  protocols_to_simulate:
    uniswap_v3:
      initial_state:
        custom_state:
          pools:
            - {pool_name: pool, symbol_token0: WETH, symbol_token1: USDC, fee_tier: 0.0005, decimals0: 18,
               decimals1: 6, initial_balance: {amount: 1000000000, unit: token1}}
spot:
  spot_list:
    - {name: WETH/USDC, gbm: {s0: 2000, mu: 0, vol: 0.8}}
actors:
)";
    for (int a = 0; a < kActors; ++a) {
        text += "  - name: actor" + std::to_string(a) + "\n    wallet: {USDC: 1000000, WETH: 1000}\n";
        text += "    strategy:\n      continuous_events:\n";
        for (int e = 0; e < kEvents; ++e) {
            // Event e starts at block 1 + 100e and repeats every 1,000 blocks, so the ten events
            // land on blocks 1, 101, …, 901. Each of those blocks carries 1,000 actors × 3
            // actions.
            text += "        - {block_number: " + std::to_string(1 + 100 * e) + ", name: e" + std::to_string(e) +
                    ", frequency: 1000, actions: [";
            for (int k = 0; k < kActions; ++k) {
                // Actions alternate direction. Even k uses zero_for_one false with amount 1000000,
                // and odd k uses true with 1000000000000000. Both amounts are written as quoted
                // strings.
                text += std::string(k ? ", " : "") + "{action_name: a" + std::to_string(k) +
                        ", protocol_id: pool, name: raw_swap, args: {zero_for_one: " + (k % 2 ? "true" : "false") +
                        ", amount_specified: \"" + (k % 2 ? "1000000000000000" : "1000000") + "\"}}";
            }
            text += "]}\n";
        }
    }
    return text;
}

// The text is generated only once, but it is parsed on every call, so each build includes the
// configuration read.
std::shared_ptr<const config::ConfigVersion> read_configuration() {
    static const std::string text = configuration();
    auto file = config::config_from_yaml(text);
    // Failures throw, because without a simulator there is nothing to measure.
    if (!file) throw std::runtime_error(file.error().text());
    return std::make_shared<const config::ConfigVersion>(file->v1());
}

simulator::Simulator build() {
    const std::vector<config::SharedProtocolFactory> factories{std::make_shared<config::NativeProtocolFactory>()};
    auto builder = config::build_simulator(read_configuration(), factories);
    if (!builder) throw std::runtime_error(builder.error().full_chain());
    // setup takes ownership of the builder. Errors from building or setup report their full error
    // chain.
    auto simulator = simulator::Simulator::setup(std::move(*builder));
    if (!simulator) throw std::runtime_error(simulator.error().full_chain());
    return std::move(*simulator);
}

void BM_BuildConfiguredSimulator(benchmark::State& state) {
    // Each iteration does the full read, conversion and setup. Iterations(3) keeps the count small
    // because one build sets up 1,000 actors.
    for (auto _ : state) benchmark::DoNotOptimize(build());
}
BENCHMARK(BM_BuildConfiguredSimulator)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RunConfiguredSimulator(benchmark::State& state) {
    for (auto _ : state) {
        // The build is kept out of timing, so only the stepping is measured.
        state.PauseTiming();
        simulator::Simulator simulator = build();
        state.ResumeTiming();
        // The loop steps until step() returns false, which ends the run. An error result throws
        // instead.
        for (;;) {
            auto step = simulator.step();
            if (!step) throw std::runtime_error(step.error().full_chain());
            if (!*step) break;
        }
    }
    // kIsIterationInvariantRate multiplies 10,000 by the iteration count and divides by the
    // elapsed time, giving blocks per second.
    state.counters["blocks"] =
        benchmark::Counter(static_cast<double>(kBlocks), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RunConfiguredSimulator)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
