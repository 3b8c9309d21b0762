// Rows per second of the call cache: 100,000 BlockInfo rows and 10,000 pool-call rows written to a cache
// file, then answered from it by a cache_result hit, with MessagePack and JSON bodies.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "bench_folder.hpp"
#include "ombrelix/data/cache/cache_result.hpp"

namespace {

using namespace ombrelix;
using namespace ombrelix::data;

// Every benchmark here shares one temporary folder, made on the first call and removed when the
// process exits.
const std::filesystem::path& bench_folder() { return bench::bench_folder("ombrelix-cache-bench"); }

BlockInfoList block_rows() {
    BlockInfoList rows(100'000);
    // Block numbers count up from 17,000,000 and timestamps step 12 s from 1,680,000,000. Row 2,
    // for example, is block 17,000,002 at 1,680,000,024.
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = {17'000'000 + i, {1'680'000'000 + 12 * std::int64_t(i), 0}};
    return rows;
}

// Swap rows with the arguments the pool-call decoder gives them.
PoolCallsList pool_call_rows() {
    PoolCallsList rows(10'000);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        auto& row = rows[i];
        row.timestamp = {1'680'000'000 + 12 * std::int64_t(i), 0};
        row.block_number = 17'000'000 + i;
        // trace_index cycles through 0..6 and each sender address is filled with the low byte of
        // i, so neighbouring rows differ.
        row.trace_index = static_cast<std::uint32_t>(i % 7);
        row.call_name = "swap";
        row.from.bytes.fill(static_cast<std::uint8_t>(i));
        // Every row carries the same five named arguments in the same order. Only zeroForOne and
        // amountSpecified vary with i.
        row.data.push_entry(record::Value::str("recipient"),
                            record::Value::str("0x68b3465833fb72a70ecdf485e0e4c7bd8665fc45"));
        row.data.push_entry(record::Value::str("zeroForOne"), record::Value::boolean(i % 2 == 0));
        row.data.push_entry(record::Value::str("amountSpecified"),
                            record::Value::str(std::to_string(1'000'000'000 + i)));
        row.data.push_entry(record::Value::str("sqrtPriceLimitX96"), record::Value::str("4295128740"));
        row.data.push_entry(record::Value::str("data"), record::Value::str("0x"));
    }
    return rows;
}

template <class T>
void write_entry(benchmark::State& state, const T& rows, CacheFormat format) {
    const std::string path = (bench_folder() / "written").string();
    for (auto _ : state) {
        // The previous file is removed first, so every iteration writes starting from no file at
        // that path.
        std::filesystem::remove(path);
        write_cache_entry("bench()", path, 0, rows, format);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(rows.size()));
    // The size of the last file written is reported as the "bytes" counter, so the two formats'
    // file sizes can be compared.
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
}

template <class T>
void cache_hit(benchmark::State& state, const T& rows, CacheFormat format) {
    CacheSettings settings;
    // Each format gets its own subfolder, so a MessagePack run and a JSON run never find each
    // other's entry.
    settings.cache_dir = (bench_folder() / (format == CacheFormat::JSON ? "json" : "msgpack")).string();
    std::filesystem::create_directories(*settings.cache_dir);
    settings.format = format;
    const auto fetch = [&]() -> Result<T, Error> { return rows; };
    // This untimed first call misses and stores the rows through fetch. If it fails, the process
    // aborts, because no later call could be a hit.
    if (!cache_result<T>(settings, "bench", "hit", fetch).ok()) std::abort();  // writes the file
    for (auto _ : state) {
        // This fetch runs only on a miss, so reaching it marks the run as failed instead of timing
        // a refetch.
        auto read = cache_result<T>(settings, "bench", "hit", [&]() -> Result<T, Error> {
            state.SkipWithError("the cache did not answer");
            return rows;
        });
        benchmark::DoNotOptimize(read);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(rows.size()));
    // The subfolder is removed so that the next run of this benchmark starts with a miss again.
    std::filesystem::remove_all(*settings.cache_dir);
}

void BM_WriteBlocks(benchmark::State& s) {
    // The rows are built once per process, outside any timing, and are shared by both format
    // arguments.
    static const auto rows = block_rows();
    write_entry(s, rows, s.range(0) ? CacheFormat::JSON : CacheFormat::MessagePack);
}
void BM_HitBlocks(benchmark::State& s) {
    static const auto rows = block_rows();
    cache_hit(s, rows, s.range(0) ? CacheFormat::JSON : CacheFormat::MessagePack);
}
void BM_WritePoolCalls(benchmark::State& s) {
    static const auto rows = pool_call_rows();
    write_entry(s, rows, s.range(0) ? CacheFormat::JSON : CacheFormat::MessagePack);
}
void BM_HitPoolCalls(benchmark::State& s) {
    static const auto rows = pool_call_rows();
    cache_hit(s, rows, s.range(0) ? CacheFormat::JSON : CacheFormat::MessagePack);
}

// Argument 0: MessagePack, 1: JSON.
BENCHMARK(BM_WriteBlocks)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HitBlocks)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WritePoolCalls)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HitPoolCalls)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
