// The token query with caching off (no cache folder): by symbol, a hash lookup in the known-token table; by
// address, a scan of the rows up to the match (every row for a token the table lacks). The table is built
// before timing starts.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "ombrelix/data/queries/token_info.hpp"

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

}  // namespace
