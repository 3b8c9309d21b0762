// The list statistics on 10^6 values (the C++ core alone; bench/risk_metrics_vs_numpy.py compares the
// Python functions with numpy).
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "ombrelix/stats/price_path_statistics.hpp"
#include "ombrelix/stats/return_statistics.hpp"

namespace {

constexpr std::size_t kValues = 1'000'000;

// This is built once, on first call, as a function-local static; the fixed seed 42 gives the same
// 10^6 normal draws (mean 0.0005, deviation 0.01) on every run.
const std::vector<double>& sample_returns() {
    static const std::vector<double> returns = [] {
        std::mt19937_64 rng(42);
        std::normal_distribution<double> normal(0.0005, 0.01);
        std::vector<double> r(kValues);
        for (double& x : r) x = normal(rng);
        return r;
    }();
    return returns;
}

// This compounds the returns from a level of 100, so that p[i] = p[i-1]·(1 + r[i]), and p[0]
// already includes r[0]; for example r[0] = 0.01 gives p[0] = 101. It reuses `sample_returns`, so
// both series come from the same draws.
const std::vector<double>& sample_prices() {
    static const std::vector<double> prices = [] {
        std::vector<double> p(kValues);
        double level = 100.0;
        for (std::size_t i = 0; i < kValues; ++i) p[i] = level *= 1.0 + sample_returns()[i];
        return p;
    }();
    return prices;
}

void BM_sharpe_ratio(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(ombrelix::stats::sharpe_ratio(sample_returns(), 0.0001));
}
void BM_sortino_ratio(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(ombrelix::stats::sortino_ratio(sample_returns(), 0.0001));
}
void BM_max_drawdown(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(ombrelix::stats::max_drawdown(sample_prices()));
}
void BM_value_at_risk(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(ombrelix::stats::value_at_risk(sample_returns(), 0.95));
}

BENCHMARK(BM_sharpe_ratio)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_sortino_ratio)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_max_drawdown)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_value_at_risk)->Unit(benchmark::kMillisecond);

}  // namespace
