// The node client's transport cache: eth_call answers served from recorded files (hits per second, the node
// never reached), and the canonical JSON text of a 1 MB value (the text every cache key is hashed from).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_folder.hpp"
#include "ombrelix/data/node/canonical_json.hpp"
#include "ombrelix/data/node/node_client.hpp"
#include "ombrelix/data/node/transport_cache_service.hpp"

namespace {

using namespace ombrelix;
using namespace ombrelix::data;
using namespace ombrelix::data::node;

// Each round asks for this many blocks, 0 to 9,999. Each block gives its own params text, so each
// block has its own recorded file and cache key.
constexpr int kCalls = 10'000;

// Each call returns the same shared folder for this bench, so the writing store and the reading
// store below both see the same files.
const std::filesystem::path& bench_folder() { return bench::bench_folder("ombrelix-node-bench"); }

// Records one answer per block with a writing store, then serves them through a caching store over
// the same name "b" and the same folder. The reader finds the files only if both stores share that
// name and folder.
void BM_EthCallCacheHits(benchmark::State& state) {
    const std::string dir = bench_folder().string();
    auto recorder = std::make_shared<const FileCacheStore>("b", dir, std::nullopt, CacheAction::Write);
    const CallRequest call =
        encode_slot0_call({core::EthAddr::parse("0x88e6a0c2ddd26feeb64f039a2c41296fcb3f5640").value(), {}});
    // Wrapped in quotes, so the recorded payload is a JSON string and not a bare token.
    const std::string slot0 = "\"0x" + std::string(448, '0') + "\"";
    for (std::uint64_t block = 0; block < kCalls; ++block) {
        const std::string params = eth_call_params(call, block);
        // The file's text holds the call line, the data marker and then the JSON answer. Its key
        // is hashed from the same params, parsed as JSON, so the client's own lookup for this call
        // and block lands on this file.
        const std::string text = "eth_call(" + params + ")\n__DATA(JSON)__\n{\"id\":0,\"payload\":" + slot0 + "}\n";
        // A failed write aborts, because setup runs before the timing loop and a benchmark with
        // missing files would measure nothing useful.
        if (!recorder->write(cache_key("eth_call", parse_json(params).value()), text).ok()) std::abort();
    }
    // Nothing listens on port 1: a miss would fail at once.
    auto store = std::make_shared<const FileCacheStore>("b", dir, std::nullopt, CacheAction::Cache);
    NodeClient client("http://127.0.0.1:1/", std::nullopt, store);
    for (auto _ : state) {
        for (std::uint64_t block = 0; block < kCalls; ++block) {
            auto bytes = client.rpc().eth_call(call, block);
            // A failed call skips the benchmark with the error's own message.
            if (!bytes) state.SkipWithError(bytes.error().message().c_str());
            benchmark::DoNotOptimize(bytes);
        }
    }
    // Each round makes kCalls lookups, so items per second is cache hits per second.
    state.SetItemsProcessed(state.iterations() * kCalls);
}

// About 1 MB: objects of a few members, nested in arrays.
record::Value megabyte_value() {
    // The loop stops on the root's size and not on i, so it always ends with 9,000 entries. i only
    // makes each entry differ.
    record::Value root = record::Value::seq();
    for (int i = 0; root.items().size() < 9'000; ++i) {
        record::Value entry = record::Value::map();
        // Each entry has four members: a one-item array holding a 66-character string, an integer,
        // an address string and a double.
        entry.push_entry(record::Value::str("topics"), record::Value::seq({record::Value::str(std::string(66, 'a'))}));
        entry.push_entry(record::Value::str("blockNumber"), record::Value::u64(17'000'000 + i));
        entry.push_entry(record::Value::str("address"),
                         record::Value::str("0x88e6a0c2ddd26feeb64f039a2c41296fcb3f5640"));
        // The value 1.5 × i is whole for even i (i = 2 gives 3) and ends in .5 for odd i, so both
        // kinds of number reach the text.
        entry.push_entry(record::Value::str("data"), record::Value::f64(1.5 * i));
        root.push(std::move(entry));
    }
    return root;
}

// Only canonical_json is timed, since the value is built before the loop. The size kept from the
// last round feeds both the bytes-per-second rate and the text_bytes counter.
void BM_CanonicalJsonOfAMegabyte(benchmark::State& state) {
    const record::Value value = megabyte_value();
    std::size_t size = 0;
    for (auto _ : state) {
        std::string text = canonical_json(value);
        size = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
    state.counters["text_bytes"] = static_cast<double>(size);
}

// Both benchmarks run in milliseconds per round.
BENCHMARK(BM_EthCallCacheHits)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CanonicalJsonOfAMegabyte)->Unit(benchmark::kMillisecond);

}  // namespace
