// The pool engine's hot paths: a run of swaps over a pool with 100 positions, on the engine alone and as
// transactions of the native pool protocol (raw and generic payloads; positions tracked by the metrics or
// not), one observation of every pool field, and the full-precision multiply-divide at the heart of every
// swap step.
#include <algorithm>
#include <ctime>
#include <limits>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "ombrelix/core/change_log.hpp"
#include "ombrelix/fields/empty_field_parser.hpp"
#include "ombrelix/protocols/uniswap_v3/pool_assembly.hpp"
#include "ombrelix/protocols/uniswap_v3/pool_observables.hpp"
#include "ombrelix/protocols/uniswap_v3/uniswap_v3_native.hpp"
#include "ombrelix/record/record.hpp"
#include "ombrelix/simulator/generic_payload.hpp"
#include "ombrelix/simulator/shared_state.hpp"
#include "ombrelix/simulator/spot/spot_oracle_builder.hpp"
#include "ombrelix/uniswap_v3/actions/raw_uniswap_v3_action.hpp"
#include "ombrelix/uniswap_v3/math/full_math.hpp"
#include "ombrelix/uniswap_v3/pool/modify_position.hpp"
#include "ombrelix/uniswap_v3/pool/pool_state.hpp"
#include "ombrelix/uniswap_v3/pool/swap.hpp"
#include "usdc_weth_pool.hpp"

namespace ombrelix::uniswap_v3 {
namespace {

// Each operation is one transaction recording into a change log that is committed when it succeeds; the
// log keeps its buffer from one transaction to the next, as the simulator's does.
using ChangeLog = core::ChangeLog<UniswapV3StateChange>;

constexpr std::int64_t kStartTime = 1700000000;
const core::EthAddr kOwner{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}};

// Fee 3000 (spacing 60), price 1.0 (tick 0), and 100 positions of 10^21 liquidity over [600i, 600i + 1200)
// for i in -50..49.
UniswapV3State pool_with_positions(const PoolParameters& pool) {
    UniswapV3State state;
    state.slot0.sqrt_price_x96 = Q96.truncate<160>();
    state.slot0.observation_cardinality = 1;
    state.slot0.observation_cardinality_next = 1;
    state.slot0.unlocked = true;
    state.observations[0] = Observation{std::uint32_t(kStartTime), {}, {}, true};
    const U128 liquidity = *U128::parse("1000000000000000000000");
    ChangeLog log;
    for (std::int32_t i = -50; i < 50; ++i) {
        auto minted = mint(UniswapV3StateRef(state, log.recorder()), pool, kOwner, TickRange{600 * i, 600 * i + 1200},
                           liquidity, kStartTime);
        if (!minted) throw std::runtime_error(minted.error().text());
        log.commit();
    }
    return state;
}

// 3,000 exact-input swaps, the i-th of 10^19 + i, token0 in when i is even, with the extreme price limits.
void BM_Swap(benchmark::State& bench) {
    const PoolParameters pool = PoolParameters::make(3000, 60).value();
    const UniswapV3State initial = pool_with_positions(pool);
    const I256 base = *I256::parse("10000000000000000000");
    constexpr int kSwaps = 3000;
    ChangeLog log;
    for (auto _ : bench) {
        bench.PauseTiming();
        UniswapV3State state = initial;
        bench.ResumeTiming();
        for (int i = 0; i < kSwaps; ++i) {
            const SwapRequest request{i % 2 == 0, base + I256(i), std::nullopt};
            auto outcome = swap(UniswapV3StateRef(state, log.recorder()), pool, request, kStartTime + 12 * (i + 1));
            if (!outcome) {
                bench.SkipWithError(outcome.error().text().c_str());
                return;
            }
            log.commit();
            benchmark::DoNotOptimize(outcome);
        }
    }
    bench.SetItemsProcessed(bench.iterations() * kSwaps);
}
BENCHMARK(BM_Swap)->Unit(benchmark::kMillisecond);

// The same workload through the protocol: a shared state with the pool "pool" as the factory assembles it
// (its first observation at the synthetic block 0, a new metrics collector; WETH priced at 2000 USDC, the
// numeraire), its 100 positions minted in block 1, then the 3,000 swaps by "trader" (10^27 of each token),
// the i-th in block i + 2, each a transaction of SharedState::execute_transaction. The positions' minter is
// an address without a wallet (nothing tracked: the metrics keep the pool's figures only) or "lp" (every
// position tracked, so a swap refreshes the positions it moves across, and each carries a label).
namespace protocol_run {

namespace protocols = ombrelix::protocols;
namespace simulator = ombrelix::simulator;

const simulator::SimulationTime kTime = simulator::SimulationTime::make(0, 10000);

core::Identifier name(const char* text) { return core::Identifier::create(text).value(); }
core::TokenSymbol symbol(const char* text) { return core::TokenSymbol::create(text).value(); }

simulator::SpotOracle priced_oracle() {
    simulator::SpotOracleBuilder builder(symbol("USDC"));
    if (!builder
             .add_custom_process(core::TokenSymbolPair::parse("WETH/USDC").value(), {record::UtcDateTime{}},
                                 {num::Decimal::from_i64(2000)})
             .ok()) {
        throw std::runtime_error("WETH/USDC price");
    }
    return builder.build().value();
}

protocols::UniswapV3 pool_record() {
    return bench::usdc_weth_pool_at_tick_zero(core::IdentifierOrAddr(name("pool")), kTime.timestamp_at(0).value());
}

// The wallets of the run's actors "trader" and "lp", 10^27 of each token.
simulator::AddressBook actor_wallets() {
    simulator::AddressBook book;
    for (const char* actor : {"trader", "lp"}) {
        simulator::Wallet wallet{.actor_name = name(actor)};
        for (const char* token : {"USDC", "WETH"}) {
            wallet.holdings.insert_or_assign(
                symbol(token), simulator::Amount{*num::Decimal::from_str("1000000000000000000000000000")});
        }
        if (!book.create_wallet(name(actor), std::move(wallet)).ok()) throw std::runtime_error(actor);
    }
    return book;
}

simulator::TxRequest request(const core::EthAddr& sender, std::unique_ptr<simulator::TxRequestPayload> payload) {
    return simulator::TxRequest{core::IdentifierOrAddr(name("pool")), core::SharedStr("bench"), sender, 0.0,
                                std::move(payload)};
}

enum class Minter { WithoutWallet, Lp };

// A shared state holding the pool with its positions and the actors' wallets.
struct Market {
    protocols::UniswapV3 pool = pool_record();
    simulator::SharedState shared{simulator::SharedState::Parts{
        .address_book = actor_wallets(),
        .registry = fields::SimulatorRegistry(std::make_unique<fields::EmptyFieldParser>()),
        .spot_oracle = priced_oracle(),
    }};
    core::EthAddr trader = *shared.address_book().address_of(name("trader"));

    // The pool and the wallets, no position.
    Market() { shared.add_protocol(protocols::UniswapV3Native::create(pool).value()); }

    explicit Market(Minter minter) : Market() {
        core::EthAddr owner = minter == Minter::Lp ? add_lp() : kOwner;
        const U128 liquidity = *U128::parse("1000000000000000000000");
        for (std::int32_t i = -50; i < 50; ++i) {
            std::optional<core::SharedStr> label;
            if (minter == Minter::Lp) label = core::SharedStr(fmt::format("p{}", i + 50));
            mint(owner, {600 * i, 600 * i + 1200}, liquidity, label);
        }
    }

    // lp, known to the metric registry from now on.
    core::EthAddr add_lp() {
        if (!shared.registry().add_actor("lp").ok()) throw std::runtime_error("actor lp");
        return *shared.address_book().address_of(name("lp"));
    }

    // A mint in block 1.
    void mint(const core::EthAddr& owner, const TickRange& range, const U128& liquidity,
              std::optional<core::SharedStr> label = std::nullopt) {
        auto minted = shared.execute_transaction(
            kTime, 1,
            request(owner, simulator::make_payload(RawUniswapV3Action(
                               RawMint{std::nullopt, {range.lower, range.upper}, {liquidity}, std::move(label)}))));
        if (!minted.ok()) throw std::runtime_error(minted.error().full_chain());
    }
};

using MakePayload = std::unique_ptr<simulator::TxRequestPayload> (*)(bool zero_for_one, const I256& amount);

std::unique_ptr<simulator::TxRequestPayload> raw_swap(bool zero_for_one, const I256& amount) {
    return simulator::make_payload(RawUniswapV3Action(RawSwap{std::nullopt, zero_for_one, {amount}, std::nullopt}));
}

std::unique_ptr<simulator::TxRequestPayload> generic_swap(bool zero_for_one, const I256& amount) {
    const std::string json = R"({"name":"raw_swap","args":{"zero_for_one":)" +
                             std::string(zero_for_one ? "true" : "false") + R"(,"amount_specified":")" +
                             amount.to_string() + R"("}})";
    return simulator::make_payload(record::from_json<simulator::GenericPayload>(json).value());
}

const I256 kSwapBase = *I256::parse("10000000000000000000");

// The requests in order, the i-th in block i + 2.
Result<void, Error> swap_run(Market& market, std::vector<simulator::TxRequest>& requests) {
    for (std::size_t i = 0; i < requests.size(); ++i) {
        auto done = market.shared.execute_transaction(kTime, std::uint64_t(i) + 2, std::move(requests[i]));
        if (!done.ok()) return err(std::move(done).error());
    }
    return {};
}

std::vector<simulator::TxRequest> swap_requests(const Market& market, MakePayload payload, int count) {
    std::vector<simulator::TxRequest> requests;
    requests.reserve(count);
    for (int i = 0; i < count; ++i)
        requests.push_back(request(market.trader, payload(i % 2 == 0, kSwapBase + I256(i))));
    return requests;
}

void run_swaps(benchmark::State& bench, Minter minter, MakePayload payload) {
    constexpr int kSwaps = 3000;
    for (auto _ : bench) {
        bench.PauseTiming();
        Market market(minter);
        std::vector<simulator::TxRequest> requests = swap_requests(market, payload, kSwaps);
        bench.ResumeTiming();
        if (auto done = swap_run(market, requests); !done.ok()) {
            bench.SkipWithError(done.error().full_chain().c_str());
            return;
        }
    }
    bench.SetItemsProcessed(bench.iterations() * kSwaps);
}

void BM_ProtocolSwapRaw(benchmark::State& bench) { run_swaps(bench, Minter::Lp, &raw_swap); }
BENCHMARK(BM_ProtocolSwapRaw)->Unit(benchmark::kMillisecond);

void BM_ProtocolSwapRawUntracked(benchmark::State& bench) { run_swaps(bench, Minter::WithoutWallet, &raw_swap); }
BENCHMARK(BM_ProtocolSwapRawUntracked)->Unit(benchmark::kMillisecond);

void BM_ProtocolSwapGeneric(benchmark::State& bench) { run_swaps(bench, Minter::Lp, &generic_swap); }
BENCHMARK(BM_ProtocolSwapGeneric)->Unit(benchmark::kMillisecond);

// One observation of every field the pool publishes (lp's 100 labelled positions, each with its liquidity
// and bounds, lp's sums and the pool's fields with every tick's net liquidity) after 100 swaps, at block 102.
void BM_ObserveAllFields(benchmark::State& bench) {
    Market market(Minter::Lp);
    std::vector<simulator::TxRequest> requests = swap_requests(market, &raw_swap, 100);
    if (auto done = swap_run(market, requests); !done.ok()) {
        bench.SkipWithError(done.error().full_chain().c_str());
        return;
    }
    std::size_t values = 0;
    for (auto _ : bench) {
        auto observed = protocols::observe_pool(market.pool, std::nullopt, kTime, 102, market.shared.as_ref());
        if (!observed.ok()) {
            bench.SkipWithError(observed.error().full_chain().c_str());
            return;
        }
        values = observed->size();
        benchmark::DoNotOptimize(observed);
    }
    bench.counters["values"] = double(values);
}
BENCHMARK(BM_ObserveAllFields)->Unit(benchmark::kMicrosecond);

// The cost a swap adds per tracked position it moves within. The pool holds 10^24 of liquidity over the whole
// tick range from an address without a wallet; lp (a wallet) holds K positions of 10^18 over [-60(i + 1),
// 60(i + 1)) for i < K, all in range of every swap, and U more of 10^18 over [120000 + 60j, 120060 + 60j) that
// no swap reaches (lp's untouched positions). 4,000 swaps of 10^15 + i, direction alternating, one a block,
// keep the tick at 0 or -1, so each swap refreshes lp's K positions. The same swaps over the pool without lp's
// positions run in the same iteration. Times are the thread's CPU time (the machine is shared), the least of
// the iterations: per_swap_us and bare_per_swap_us per swap, added_per_position_us = (per_swap_us -
// bare_per_swap_us) / K.
void add_tracked_positions(Market& market, int in_range, int untouched) {
    market.mint(kOwner, {-887220, 887220}, *U128::parse("1000000000000000000000000"));
    if (in_range + untouched == 0) return;
    const core::EthAddr lp = market.add_lp();
    const U128 liquidity = *U128::parse("1000000000000000000");
    for (std::int32_t i = 0; i < in_range; ++i) market.mint(lp, {-60 * (i + 1), 60 * (i + 1)}, liquidity);
    for (std::int32_t j = 0; j < untouched; ++j) market.mint(lp, {120000 + 60 * j, 120060 + 60 * j}, liquidity);
}

double thread_seconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Seconds of CPU time taken by the swaps over a market built outside the timing.
double timed_swaps(int in_range, int untouched, int swaps) {
    Market market;
    add_tracked_positions(market, in_range, untouched);
    std::vector<simulator::TxRequest> requests;
    requests.reserve(swaps);
    const I256 base = *I256::parse("1000000000000000");
    for (int i = 0; i < swaps; ++i) requests.push_back(request(market.trader, raw_swap(i % 2 == 0, base + I256(i))));
    const double start = thread_seconds();
    if (auto done = swap_run(market, requests); !done.ok()) throw std::runtime_error(done.error().full_chain());
    return thread_seconds() - start;
}

void BM_SwapOverTrackedPositions(benchmark::State& bench) {
    constexpr int kSwaps = 4000;
    const int in_range = int(bench.range(0));
    const int untouched = int(bench.range(1));
    double tracked = std::numeric_limits<double>::infinity();
    double bare = std::numeric_limits<double>::infinity();
    for (auto _ : bench) {
        const double seconds = timed_swaps(in_range, untouched, kSwaps);
        bench.SetIterationTime(seconds);
        tracked = std::min(tracked, seconds);
        bare = std::min(bare, timed_swaps(0, 0, kSwaps));
    }
    bench.counters["per_swap_us"] = tracked / kSwaps * 1e6;
    bench.counters["bare_per_swap_us"] = bare / kSwaps * 1e6;
    if (in_range > 0) bench.counters["added_per_position_us"] = (tracked - bare) / kSwaps * 1e6 / in_range;
}
BENCHMARK(BM_SwapOverTrackedPositions)
    ->ArgNames({"K", "untouched"})
    ->Args({0, 0})
    ->Args({10, 0})
    ->Args({100, 0})
    ->Args({1000, 0})
    ->Args({100, 1000})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace protocol_run

// mul_div on the operand shapes of a swap step: an amount times a price over a liquidity (a quotient that
// needs the 512-bit division), a liquidity times a price difference over 2^96 (a shift), and a fee over
// the fee complement.
void BM_MulDiv(benchmark::State& bench) {
    std::mt19937_64 rng(42);
    struct Operands {
        U256 a, b, d;
    };
    std::vector<Operands> operands;
    for (int i = 0; i < 1024; ++i) {
        const U256 amount = U256::from_limbs({rng(), rng() >> 4, 0, 0});
        const U256 price = U256::from_limbs({rng(), rng(), rng() >> 32, 0});
        const U256 liquidity = U256::from_limbs({rng(), rng() >> 8, 0, 0});
        switch (i % 3) {
            case 0: operands.push_back({amount << 96, price, liquidity | U256(1u)}); break;
            case 1: operands.push_back({liquidity, price >> 64, Q96}); break;
            default: operands.push_back({amount, U256(3000u), U256(997000u)}); break;
        }
    }
    std::size_t i = 0;
    for (auto _ : bench) {
        const Operands& o = operands[i++ & 1023];
        benchmark::DoNotOptimize(mul_div(o.a, o.b, o.d));
    }
    bench.SetItemsProcessed(bench.iterations());
}
BENCHMARK(BM_MulDiv);

}  // namespace
}  // namespace ombrelix::uniswap_v3
