// A real pool's start from its positions: ticks_from_positions and liquidity_in_range over 100,000 random
// positions on tick spacing 60 (bounds within ±887220, amounts below 2^80), in µs per call.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "ombrelix/data/pool_ticks.hpp"

namespace {

using namespace ombrelix;
using namespace ombrelix::data;

// Built once with fixed seed 42, so every run and both benchmarks see the same 100,000 rows.
const std::vector<UniswapV3PoolLiquidityPositionsRowData>& positions() {
    static const auto rows = [] {
        std::mt19937_64 rng(42);
        std::uniform_int_distribution<std::int32_t> slot(-14'787, 14'786);  // 60 * 14787 = 887220
        std::vector<UniswapV3PoolLiquidityPositionsRowData> out(100'000);
        for (auto& row : out) {
            std::int32_t a = slot(rng), b = slot(rng);
            // Equal slots would give an empty range, so b moves up one. If a = b = 14,786, then b
            // = 14,787 and the upper tick is 887,220, still within bounds.
            if (a == b) ++b;
            // Ordering the pair keeps tick_lower below tick_upper.
            if (a > b) std::swap(a, b);
            row.tick_lower = 60 * a;
            row.tick_upper = 60 * b;
            // The high 64-bit half gets only 16 random bits, so each amount stays below 2^80.
            row.lp_amount = (static_cast<unsigned __int128>(rng() & 0xffff) << 64) | rng();
        }
        return out;
    }();
    return rows;
}

void BM_TicksFromPositions(benchmark::State& state) {
    const auto& rows = positions();
    for (auto _ : state) benchmark::DoNotOptimize(ticks_from_positions(rows));
}
BENCHMARK(BM_TicksFromPositions)->Unit(benchmark::kMicrosecond);

void BM_LiquidityInRange(benchmark::State& state) {
    const auto& rows = positions();
    // The tick passed, 120, is fixed, and every position is measured against it on each call.
    for (auto _ : state) benchmark::DoNotOptimize(liquidity_in_range(120, rows));
}
BENCHMARK(BM_LiquidityInRange)->Unit(benchmark::kMicrosecond);

}  // namespace
