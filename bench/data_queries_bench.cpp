// The data queries: the token query with caching off (no cache folder): by symbol, a hash lookup in the
// known-token table; by address, a scan of the rows up to the match (every row for a token the table lacks);
// the table is built before timing starts. The async runtime around a query: block_on of an empty task (ns).
// A block query answered from the call cache: 100,000 block rows read by a Cache hit of blocks_by_number,
// with MessagePack and JSON bodies (rows/s).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "bench_folder.hpp"
#include "ombrelix/data/cache/cache_file_writer.hpp"
#include "ombrelix/data/cache/prepared_call.hpp"
#include "ombrelix/data/queries/block_queries.hpp"
#include "ombrelix/data/queries/token_info.hpp"
#include "ombrelix/util/process_runtimes.hpp"

namespace {

using namespace ombrelix;
using namespace ombrelix::data;

const DalvorinClient& uncached_client() {
    static const DalvorinClient client = [] {
        DataSource source;
        source.grpc = EndpointDescriptor{"http://127.0.0.1:1", std::nullopt, false};
        return DalvorinClient(CacheSettings{}, std::make_shared<const DataSource>(source));
    }();
    return client;
}

void run_token_info(benchmark::State& state, const char* token, bool known = true) {
    const TokenDescriptor descriptor = TokenDescriptor::parse(token).value();
    if (queries::token_info(uncached_client(), Blockchain::Ethereum, descriptor).value().has_value() != known)
        std::abort();
    for (auto _ : state) {
        auto found = queries::token_info(uncached_client(), Blockchain::Ethereum, descriptor);
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_TokenInfoBySymbol(benchmark::State& state) { run_token_info(state, "USDC"); }
void BM_TokenInfoByAddress(benchmark::State& state) {
    run_token_info(state, "0xa0b86991c6218b36c1d19d4a2e9eb0ce3606eb48");
}

void BM_TokenInfoByUnknownAddress(benchmark::State& state) {
    run_token_info(state, "0x00000000000000000000000000000000000000ff", false);
}

BENCHMARK(BM_TokenInfoBySymbol)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TokenInfoByAddress)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TokenInfoByUnknownAddress)->Unit(benchmark::kMicrosecond);

constexpr std::uint64_t kFirstBlock = 17'000'000;
constexpr std::size_t kRows = 100'000;

void BM_BlockOnEmptyTask(benchmark::State& state) {
    auto runtime = util::simulator_runtime().value();
    for (auto _ : state) runtime->block_on([] {});
}
BENCHMARK(BM_BlockOnEmptyTask);

// A client whose cache holds the answer of blocks_by_number(kFirstBlock, kFirstBlock + kRows - 1); its data
// source has no endpoint, so a miss would fail.
DalvorinClient cached_client(CacheFormat format) {
    CacheSettings settings;
    settings.cache_dir = (bench::bench_folder("ombrelix-data-queries-bench") / cache_format_text(format)).string();
    settings.format = format;
    std::filesystem::create_directories(*settings.cache_dir);
    const auto arguments = queries::blocks_by_number_args(Blockchain::Ethereum, kFirstBlock, kFirstBlock + kRows - 1);
    const PreparedCall prepared = prepare_call(settings, "blocks_by_number", arguments);
    BlockInfoList rows(kRows);
    for (std::size_t i = 0; i < kRows; ++i) rows[i] = {kFirstBlock + i, {1'680'000'000 + 12 * std::int64_t(i), 0}};
    write_cache_entry(prepared.call, *prepared.cache_path, 0, rows, format);
    return DalvorinClient(settings, std::make_shared<const DataSource>());
}

void BM_BlocksByNumberCacheHit(benchmark::State& state, CacheFormat format) {
    const DalvorinClient client = cached_client(format);
    for (auto _ : state) {
        auto rows = queries::blocks_by_number(client, Blockchain::Ethereum, kFirstBlock, kFirstBlock + kRows - 1);
        if (!rows.ok() || rows->size() != kRows) state.SkipWithError("the cache did not answer");
        benchmark::DoNotOptimize(rows);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kRows));
}
BENCHMARK_CAPTURE(BM_BlocksByNumberCacheHit, MessagePack, CacheFormat::MessagePack)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BlocksByNumberCacheHit, JSON, CacheFormat::JSON)->Unit(benchmark::kMillisecond);

}  // namespace
