// The historical market and a pool's rate history, per call:
// - a historical spot source's update (`ensure_cached` through HistoricalSpotOracle::ensure_loaded) when no
//   chunk is due, walked over a run of 1,000,000 blocks whose rates are all loaded (time per call);
// - get_spot_values_at_timestamps with 1,000,000 moments over 100,000 rows out of time order, answered from a
//   cache file (the cache read included), the same lookup on rows already in memory (rates_at_instants), and
//   exchange_rate_points over 1,000,000 rows (ms per call).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "bench_folder.hpp"
#include "ombrelix/data/cache/cache_file_writer.hpp"
#include "ombrelix/data/cache/prepared_call.hpp"
#include "ombrelix/data/engine_queries/spot_values.hpp"
#include "ombrelix/data/exchange_rate_points.hpp"
#include "ombrelix/data/queries/pool_range_arguments.hpp"
#include "ombrelix/simulator/spot/historical_spot_oracle.hpp"

namespace {

using namespace ombrelix;

namespace historical_market {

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
        .ignore_past = false,
        .chunk_size = 100'000,
        .max_cache = 1'000'000,
        .cached_up_to = core::BlockNumber{kBlocks + 1},
        .gen = std::make_shared<HistoricalFetcher>(),
    };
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

}  // namespace historical_market

namespace rate_history {

using namespace ombrelix::data;

constexpr std::int64_t kT0 = 1'600'000'000;
const core::EthAddr kPool = core::EthAddr::parse("0x88e6a0c2ddd26feeb64f039a2c41296fcb3f5640").value();

// Rows a block (12 s) apart from kT0, shuffled, `count` of them.
std::vector<UniswapV3PoolExchangeRateRowData> unordered_rows(std::size_t count) {
    std::vector<UniswapV3PoolExchangeRateRowData> rows(count);
    for (std::size_t i = 0; i < count; ++i)
        rows[i] = {record::UtcDateTime{kT0 + 12 * static_cast<std::int64_t>(i), 0}, 1'000 + i, 1e-12 * double(i + 1)};
    std::shuffle(rows.begin(), rows.end(), std::mt19937_64(7));
    return rows;
}

// Moments spread over the rows' span and a little beyond it, in random order.
std::vector<record::UtcDateTime> moments(std::size_t count, std::size_t rows) {
    std::mt19937_64 rng(11);
    std::uniform_int_distribution<std::int64_t> offset(-60, 12 * static_cast<std::int64_t>(rows) + 60);
    std::vector<record::UtcDateTime> out(count);
    for (auto& moment : out) moment = {kT0 + offset(rng), 0};
    return out;
}

// A client that can only read its cache folder, holding the file the query over `instants` will read.
DalvorinClient cached_client(const std::vector<UniswapV3PoolExchangeRateRowData>& rows,
                             const std::vector<record::UtcDateTime>& instants) {
    CacheSettings settings;
    settings.cache_dir = bench::bench_folder("ombrelix-history-bench").string();
    settings.action = CacheAction::Read;
    const auto [earliest, latest] = std::minmax_element(instants.begin(), instants.end());
    const core::BlockNumberOrTimestamp begin{*earliest};
    const core::BlockNumberOrTimestamp end{record::UtcDateTime{latest->seconds + 100, latest->nanos}};
    const PreparedCall call =
        prepare_call(settings, "uniswap_v3_pool_exchange_rate",
                     queries::pool_range_arguments(simulator::Asset{kPool}, begin, end, std::nullopt, std::nullopt));
    write_cache_entry(call.call, *call.cache_path, 0, OptionalExchangeRateList(rows), CacheFormat::MessagePack);
    return DalvorinClient(settings, std::make_shared<const DataSource>());
}

void BM_SpotValuesAtTimestampsFromCacheFile(benchmark::State& state) {
    const auto rows = unordered_rows(100'000);
    const auto instants = moments(1'000'000, rows.size());
    const DalvorinClient client = cached_client(rows, instants);
    for (auto _ : state) {
        auto values = engine_queries::get_spot_values_at_timestamps(client, kPool, instants);
        if (!values) {
            state.SkipWithError("the cache file did not answer");
            return;
        }
        benchmark::DoNotOptimize(values);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(instants.size()));
}
BENCHMARK(BM_SpotValuesAtTimestampsFromCacheFile)->Unit(benchmark::kMillisecond);

void BM_RatesAtInstants(benchmark::State& state) {
    const auto rows = unordered_rows(100'000);
    const auto instants = moments(1'000'000, rows.size());
    for (auto _ : state) benchmark::DoNotOptimize(rates_at_instants(rows, instants));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(instants.size()));
}
BENCHMARK(BM_RatesAtInstants)->Unit(benchmark::kMillisecond);

void BM_ExchangeRatePoints(benchmark::State& state) {
    // Two rows a block, blocks shuffled: the sort and the removal of repeats both have work.
    auto rows = unordered_rows(500'000);
    const auto copy = rows;
    rows.insert(rows.end(), copy.begin(), copy.end());
    for (auto _ : state) {
        state.PauseTiming();
        auto input = rows;
        state.ResumeTiming();
        benchmark::DoNotOptimize(exchange_rate_points(std::move(input)));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(rows.size()));
}
BENCHMARK(BM_ExchangeRatePoints)->Unit(benchmark::kMillisecond);

}  // namespace rate_history

}  // namespace
