// The historical market's per-block costs: a historical spot source's update (`ensure_cached` through
// HistoricalSpotOracle::ensure_loaded) when no chunk is due, walked over a run of 1,000,000 blocks whose rates
// are all loaded (time per call).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "ombrelix/simulator/spot/historical_spot_oracle.hpp"

namespace {

using namespace ombrelix;
using namespace ombrelix::simulator;

constexpr std::uint64_t kBlocks = 1'000'000;

HistoricalSpotOracle loaded_source() {
    HistoricalPoolInfo info{core::TokenSymbolPair::parse("USDC/WETH").value(),
                            {},
                            {0, 0},
                            {},
                            500,
                            1.0,
                            PoolCalibrationParam::MaxTvl,
                            true};
    // Everything up to the stop block is loaded: the loader is never called.
    Cache<HistoricalFetcher> cache{
        false, 100'000, 1'000'000, core::BlockNumber{kBlocks + 1}, std::make_shared<HistoricalFetcher>(), nullptr};
    return HistoricalSpotOracle{std::move(cache), ExchangeRates{}, std::move(info), StateRuntime::shared().value()};
}

void BM_EnsureCachedNoChunkDue(benchmark::State& state) {
    HistoricalSpotOracle source = loaded_source();
    for (auto _ : state) {
        for (std::uint64_t block = 1; block <= kBlocks; ++block) {
            auto loaded = source.ensure_loaded(kBlocks, block);
            benchmark::DoNotOptimize(loaded);
        }
    }
    state.counters["per_call"] = benchmark::Counter(
        static_cast<double>(kBlocks), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EnsureCachedNoChunkDue)->Unit(benchmark::kMillisecond);

}  // namespace
