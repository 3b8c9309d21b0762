// The data-service client: decoding the two most frequent messages with our codec, and streaming blocks from
// the loopback data service (started here with the venv's Python, as in the tests).
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <filesystem>
#include <fstream>

#include "ombrelix/data/grpc/chain_v1.hpp"
#include "ombrelix/data/grpc/grpc_data_client.hpp"
#include "ombrelix/data/grpc/index_v1.hpp"
#include "support/python_fake.hpp"

namespace {

using namespace ombrelix::data;

void BM_DecodeBlockInfo(benchmark::State& state) {
    // The message is encoded once. Each timed iteration decodes the same bytes 1,000 times, which
    // spreads the loop's per-iteration overhead.
    const proto::Bytes bytes = proto::encode(chain_v1::BlockInfo{19'000'000, 1'704'067'199});
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) benchmark::DoNotOptimize(proto::decode<chain_v1::BlockInfo>(bytes));
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_DecodeBlockInfo)->Iterations(1000);  // 10^6 messages

void BM_DecodeTraceRow(benchmark::State& state) {
    index_v1::TraceRow row;
    row.block_number = 19'000'000;
    row.tx_index = 17;
    row.trace_address = "0,1";
    row.address_from = proto::Bytes(20, 0x55);
    row.address_to = proto::Bytes(20, 0x11);
    row.tx_hash = proto::Bytes(32, 0xab);
    row.call_type = "call";
    row.input = proto::Bytes(100, 0x01);
    const proto::Bytes bytes = proto::encode(row);
    // The encoded size is reported as the "bytes" counter.
    state.counters["bytes"] = static_cast<double>(bytes.size());
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) benchmark::DoNotOptimize(proto::decode<index_v1::TraceRow>(bytes));
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_DecodeTraceRow)->Iterations(1000);  // 10^5 messages

void BM_StreamBlocksFromTheFake(benchmark::State& state) {
    // Each run gets its own temporary folder for the scenario and the recorded requests, and
    // removes it at the end.
    std::string pattern = (std::filesystem::temp_directory_path() / "ombrelix-bench-XXXXXX").string();
    const std::string folder = ::mkdtemp(pattern.data());
    std::filesystem::create_directories(folder + "/scenarios");
    // The scenario has one message repeated 100,000 times, with its number and timestamp given
    // steps of 1 and 12.
    std::ofstream(folder + "/scenarios/GetBlocksByNumber.json")
        << R"({"messages": [{"fields": {"number": 1, "timestamp": 1600000000}, "repeat": 100000,
               "step": {"number": 1, "timestamp": 12}}]})";
    ombrelix::test_support::PythonFake fake(
        OMBRELIX_BENCH_PYTHON, OMBRELIX_FAKES_DIR "/grpc_data_service.py",
        {"--scenarios", folder + "/scenarios", "--record", folder + "/requests.jsonl"});
    // If the fake does not start, the benchmark is skipped instead of measuring nothing.
    if (!fake.running()) {
        state.SkipWithError("the loopback data service did not start");
        return;
    }
    const auto client = GrpcDataClient::create("http://127.0.0.1:" + std::to_string(fake.port()), "key", false).value();
    std::size_t rows = 0;
    for (auto _ : state) {
        // Each iteration requests blocks 1 to 100,000 and counts rows until next() yields no item.
        // rows accumulates over all iterations, so the items processed are the total.
        auto stream = client.block_service_client()->get_blocks_by_number({1, 100000}).value();
        while (auto item = stream.next().value()) ++rows;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(rows));
    fake.stop();
    std::filesystem::remove_all(folder);
}
// Real time is used because most of the work happens in the service process and its I/O, which
// this process's CPU time would not show.
BENCHMARK(BM_StreamBlocksFromTheFake)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
