// Pool actions per second: 100,000 user-level swaps {"name":"swap","args":{"amount0_in":"1.5",
// "price_limit":"1900"}} read and resolved against a WETH/USDC pool (18 and 6 decimals, spacing 60, tick
// -200340), from JSON text and along the pool's payload path (read_pool_action: a generic payload's own
// JSON value read as UserOrRaw, the raw form tried first); and 100,000 raw swaps read from JSON text.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "ombrelix/protocols/uniswap_v3/pool_action_payloads.hpp"
#include "ombrelix/record/record.hpp"
#include "ombrelix/simulator/generic_payload.hpp"
#include "ombrelix/uniswap_v3/actions/user_or_raw.hpp"
#include "ombrelix/uniswap_v3/actions/user_uniswap_v3_action.hpp"
#include "ombrelix/uniswap_v3/math/tick_math.hpp"

namespace bench_pool_actions {

namespace record = ombrelix::record;
namespace simulator = ombrelix::simulator;
using namespace ombrelix::uniswap_v3;

// The number of actions read in each round by every benchmark in this file, and the multiplier
// done() uses for items per second.
constexpr std::size_t kActions = 100000;
// The amounts are decimal strings. The text is fixed, so all kActions user swaps read the same
// text.
constexpr const char* kUserSwap = R"({"name":"swap","args":{"amount0_in":"1.5","price_limit":"1900"}})";

// Texts that differ in their amount.
std::vector<std::string> texts(const std::string& before, const std::string& after) {
    std::vector<std::string> out;
    out.reserve(kActions);
    for (std::size_t i = 0; i < kActions; ++i) out.push_back(before + std::to_string(i + 1) + after);
    return out;
}

// Built once, on the first call, and shared by later calls. The square-root price is taken from
// the same tick so the two never disagree, and .value() expects that tick to be in range.
const UniswapV3State& weth_usdc() {
    static const UniswapV3State state = [] {
        UniswapV3State s;
        s.slot0.tick = -200340;
        s.slot0.sqrt_price_x96 = get_sqrt_ratio_at_tick(-200340).value();
        return s;
    }();
    return state;
}

const ombrelix::core::EthAddr kSender{};

// Each call builds a context of 18 and 6 decimals and spacing 60 around the shared state, with a
// sender that is default-constructed.
ActionContext pool() { return ActionContext{18, 6, 60, weth_usdc(), kSender}; }

void done(benchmark::State& state) {
    // Items equal rounds × kActions, so the rate is actions per second.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kActions));
}

// Times the JSON read into the user form plus its resolution against the pool. The first error
// ends the benchmark with that error's text, because SkipWithError returns void and can be
// returned here.
void ReadAndResolveUserSwapsJson(benchmark::State& state) {
    const std::vector<std::string> swaps(kActions, kUserSwap);
    const ActionContext context = pool();
    for (auto _ : state) {
        for (const std::string& text : swaps) {
            auto action = record::from_json<PyUniswapV3Action>(text);
            if (!action.ok()) return state.SkipWithError(action.error().text().c_str());
            auto raw = action->to_raw_action(context);
            if (!raw.ok()) return state.SkipWithError(raw.error().text().c_str());
            benchmark::DoNotOptimize(raw);
        }
    }
    done(state);
}

void ReadAndResolveUserSwapsPayloadPath(benchmark::State& state) {
    // Read and wrapped once, outside the timing, as the model every round clones.
    const auto payload = simulator::make_payload(record::from_json<simulator::GenericPayload>(kUserSwap).value());
    std::vector<std::unique_ptr<simulator::TxRequestPayload>> payloads;
    const ActionContext context = pool();
    for (auto _ : state) {
        // The reading uses its payload up: each round reads fresh copies, made and dropped off the clock.
        state.PauseTiming();
        payloads.clear();
        payloads.reserve(kActions);
        for (std::size_t i = 0; i < kActions; ++i) payloads.push_back(payload->clone());
        state.ResumeTiming();
        for (const auto& one : payloads) {
            // The read takes the clone by move. That is why each round needs fresh clones.
            auto action = ombrelix::protocols::read_pool_action(std::move(*one));
            if (!action.ok()) return state.SkipWithError(action.error().full_chain().c_str());
            // std::get throws if the read produced the raw alternative. The user swap text is
            // expected to fail as raw and then read as the user form.
            auto raw = std::get<PyUniswapV3Action>(*action).to_raw_action(context);
            if (!raw.ok()) return state.SkipWithError(raw.error().text().c_str());
            benchmark::DoNotOptimize(raw);
        }
    }
    done(state);
}

// The amount_specified values run from "1" to "100000". The price limit text is the same in every
// swap.
void ReadRawSwapsJson(benchmark::State& state) {
    const auto swaps = texts(R"({"name":"raw_swap","args":{"zero_for_one":true,"amount_specified":")",
                             R"(","sqrt_price_limit_x96":"4295128740"}})");
    for (auto _ : state) {
        for (const std::string& text : swaps) {
            // Only the read is timed here: raw actions are not resolved against a pool.
            auto action = record::from_json<RawUniswapV3Action>(text);
            if (!action.ok()) return state.SkipWithError(action.error().text().c_str());
            benchmark::DoNotOptimize(action);
        }
    }
    done(state);
}

// All three report milliseconds per round of kActions actions.
BENCHMARK(ReadAndResolveUserSwapsJson)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadAndResolveUserSwapsPayloadPath)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadRawSwapsJson)->Unit(benchmark::kMillisecond);

}  // namespace bench_pool_actions
