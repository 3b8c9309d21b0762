// The back-test's replay of recorded pool calls, over 1,000,000 recorded swaps, 20 a block (blocks 100 to
// 50,099: one loading chunk), laid down as one MessagePack call-cache file:
// - `to_action` over every row (rows per second);
// - queueing: `pool_call_rows_to_records` over the rows in memory (rows per second), and a whole chunk's load
//   as the generator does it (the cache file read, the records made and sorted by block; rows per second);
// - the historical generator's `next` walked over every block of the run (time per block).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "bench_folder.hpp"
#include "ombrelix/data/cache/cache_file_writer.hpp"
#include "ombrelix/data/cache/prepared_call.hpp"
#include "ombrelix/data/dalvorin_client.hpp"
#include "ombrelix/data/queries/pool_range_arguments.hpp"
#include "ombrelix/data/queries/uniswap_v3_pool_info.hpp"
#include "ombrelix/generators/dalvorin_historical_generator.hpp"
#include "ombrelix/generators/pool_call_action.hpp"
#include "ombrelix/generators/replay_record.hpp"
#include "ombrelix/record/record.hpp"
#include "ombrelix/util/async_runtime.hpp"

namespace {

using namespace ombrelix;

constexpr std::uint64_t kRows = 1'000'000;
constexpr std::uint64_t kPerBlock = 20;
constexpr std::uint64_t kFirst = 100;
constexpr std::uint64_t kLast = kFirst + kRows / kPerBlock - 1;
const core::EthAddr kPool = core::EthAddr::parse("0x88e6a0c2ddd26feeb64f039a2c41296fcb3f5640").value();

// Exact-output swaps of different amounts for one recipient, in block and trace order.
const data::PoolCallsList& swap_rows() {
    static const data::PoolCallsList rows = [] {
        const auto from = core::EthAddr::parse("0x1111111111111111111111111111111111111111").value();
        data::PoolCallsList out(kRows);
        for (std::uint64_t i = 0; i < kRows; ++i) {
            auto& row = out[i];
            row.block_number = kFirst + i / kPerBlock;
            row.trace_index = static_cast<std::uint32_t>(i % kPerBlock);
            row.call_name = "Swap";
            row.from = from;
            row.data = record::from_json<record::Value>(
                           R"({"recipient":"0x2222222222222222222222222222222222222222","zeroForOne":true,)"
                           R"("amountSpecified":"-)" +
                           std::to_string(1'000 + i) + R"(","sqrtPriceLimitX96":"4295128740"})")
                           .value();
        }
        return out;
    }();
    return rows;
}

data::CacheSettings settings(data::CacheAction action) {
    data::CacheSettings settings;
    settings.cache_dir = bench::bench_folder("ombrelix-replay-bench").string();
    settings.action = action;
    return settings;
}

// A client of the bench folder; its data service is never reached (nothing listens there).
std::shared_ptr<data::DalvorinClient> client(data::CacheAction action) {
    data::DataSource source;
    source.grpc = data::EndpointDescriptor{"http://127.0.0.1:9", std::nullopt, false};
    return std::make_shared<data::DalvorinClient>(settings(action), std::make_shared<const data::DataSource>(source));
}

// The pool's information and the rows' call laid down once, as the cache files the generator reads.
std::shared_ptr<data::DalvorinClient> cached_client() {
    static const bool laid = [] {
        if (!data::queries::uniswap_v3_pool_info(*client(data::CacheAction::Cache), simulator::Asset{kPool}).ok())
            return false;
        const data::PreparedCall call = data::prepare_call(
            settings(data::CacheAction::Read), "uniswap_v3_pool_calls",
            data::queries::pool_range_arguments(simulator::Asset{kPool}, core::BlockNumber{kFirst},
                                                core::BlockNumber{kLast}, std::nullopt, std::nullopt));
        data::write_cache_entry(call.call, *call.cache_path, 0, swap_rows(), data::CacheFormat::MessagePack);
        return true;
    }();
    return laid ? client(data::CacheAction::Read) : nullptr;
}

const std::shared_ptr<util::AsyncRuntime>& runtime() {
    static const auto shared = util::AsyncRuntime::build(2).value();
    return shared;
}

// The generator over the laid-down cache files, its first chunk loaded; none, the benchmark skipped with the
// reason, when it cannot be made.
std::unique_ptr<generators::DalvorinHistoricalGenerator> replay(benchmark::State& state) {
    auto reader = cached_client();
    if (!reader) {
        state.SkipWithError("the pool information was not laid down");
        return nullptr;
    }
    auto made = generators::DalvorinHistoricalGenerator::create(core::IdentifierOrAddr::create("pool_a").value(), kPool,
                                                                simulator::SimulationTime::make(kFirst, kLast),
                                                                runtime(), std::move(reader));
    if (!made) {
        state.SkipWithError(made.error().text().c_str());
        return nullptr;
    }
    return std::move(made).value();
}

void BM_ToAction(benchmark::State& state) {
    const auto& rows = swap_rows();
    for (auto _ : state) {
        for (const auto& row : rows) {
            auto action = generators::to_action(row);
            benchmark::DoNotOptimize(action);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kRows));
}
BENCHMARK(BM_ToAction)->Unit(benchmark::kMillisecond);

void BM_PoolCallRowsToRecords(benchmark::State& state) {
    generators::TxRequestTemplate request{core::IdentifierOrAddr::create("pool_a").value(),
                                          core::SharedStr(kPool.lower_hex()), std::nullopt, std::nullopt};
    for (auto _ : state) {
        state.PauseTiming();
        data::PoolCallsList rows = swap_rows();
        state.ResumeTiming();
        auto records = generators::pool_call_rows_to_records(std::move(rows), request);
        if (!records) {
            state.SkipWithError("a row was refused");
            return;
        }
        benchmark::DoNotOptimize(records);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kRows));
}
BENCHMARK(BM_PoolCallRowsToRecords)->Unit(benchmark::kMillisecond);

void BM_LoadChunkFromCacheFile(benchmark::State& state) {
    const auto generator = replay(state);
    if (!generator) return;
    const generators::HistoricalLoader& loader = *generator->replay().cache.gen;
    for (auto _ : state) {
        auto records = loader.load_chunk(kFirst, kLast + 1, {});
        if (!records || records.value().size() != kRows) {
            state.SkipWithError("the chunk did not load whole");
            return;
        }
        benchmark::DoNotOptimize(records);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kRows));
}
BENCHMARK(BM_LoadChunkFromCacheFile)->Unit(benchmark::kMillisecond);

// Every block of the run asked in turn, each handing out its 20 requests; the generator is made (its chunk
// loaded) outside the timing.
void BM_NextPerBlock(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto generator = replay(state);
        if (!generator) return;
        state.ResumeTiming();
        for (std::uint64_t block = kFirst; block <= kLast; ++block) {
            auto next = generator->next_at(kLast, block, *runtime());
            if (!next || next.value().now.size() != kPerBlock) {
                state.SkipWithError("a block did not get its requests");
                return;
            }
            benchmark::DoNotOptimize(next);
        }
        state.PauseTiming();
        generator.reset();
        state.ResumeTiming();
    }
    state.counters["per_block"] =
        benchmark::Counter(static_cast<double>(kLast - kFirst + 1),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_NextPerBlock)->Unit(benchmark::kMillisecond);

}  // namespace
