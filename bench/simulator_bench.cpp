// The step loop's cost per block.
// (a) blocks 0 to 1,000,000 with one actor that submits nothing (its generator hints every next block), no
//     protocol, no price process, no observation: the bare loop, in time per block.
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "ombrelix/fields/empty_field_parser.hpp"
#include "ombrelix/protocols/uniswap_v3/pool_assembly.hpp"
#include "ombrelix/protocols/uniswap_v3/uniswap_v3_native.hpp"
#include "ombrelix/simulator/simulator.hpp"
#include "ombrelix/simulator/simulator_builder.hpp"
#include "ombrelix/uniswap_v3/actions/raw_uniswap_v3_action.hpp"
#include "ombrelix/uniswap_v3/pool/pool_state.hpp"
#include "usdc_weth_pool.hpp"

namespace {

using namespace ombrelix;
using namespace ombrelix::simulator;

class NoTokens final : public TokenLookup {
public:
    Result<void, Error> runtime() override { return {}; }
    Result<std::optional<TokenLookupInfo>, Error> find(const core::TokenSymbol&) override {
        return std::optional<TokenLookupInfo>();
    }
};

Simulator idle_run(std::uint64_t blocks) {
    auto shared = SharedStateBuilder::create(SpotOracleBuilder(core::TokenSymbol::create("USDC").value())).value();
    SimulatorBuilder builder(SimulationTime::make(0, blocks), std::move(shared));
    builder.observe_all_interval = 0;
    NoTokens tokens;
    (void)builder.add_actor(ActorBuilderRecord{core::Identifier::create("alice").value(), {}, {}}, tokens).value();
    return Simulator::setup(std::move(builder)).value();
}

void BM_IdleBlocks(benchmark::State& state) {
    constexpr std::uint64_t kBlocks = 1'000'000;
    for (auto _ : state) {
        state.PauseTiming();
        Simulator simulator = idle_run(kBlocks);
        state.ResumeTiming();
        auto result = simulator.step();
        benchmark::DoNotOptimize(result);
    }
    const double blocks = static_cast<double>(state.iterations()) * static_cast<double>(kBlocks + 1);
    // Seconds per block, shown with its prefix ("143ns").
    state.counters["time_per_block"] =
        benchmark::Counter(blocks, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["blocks_per_s"] = benchmark::Counter(blocks, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_IdleBlocks)->Unit(benchmark::kMillisecond);

// (b) the native pool WETH/USDC (fee 3000, tick 0, 100 positions of 10^21 liquidity over [600i, 600i + 1200)
//     for i in -50..49, minted in block 0 before the run) with one exact-input swap of 10^18 per block, alternating
//     direction, over 100,000 blocks, observed every 100 blocks: blocks per second.
namespace pool_run {

namespace protocols = ombrelix::protocols;
using namespace ombrelix::uniswap_v3;

constexpr std::uint64_t kPoolBlocks = 100'000;

core::IdentifierOrAddr pool_id() { return core::IdentifierOrAddr::create("pool").value(); }

TxRequest pool_request(const core::EthAddr& sender, RawUniswapV3Action action) {
    return TxRequest{pool_id(), core::SharedStr("bench"), sender, 0.0, make_payload(std::move(action))};
}

// One exact-input swap of 10^18 per block, token0 in on even blocks.
class SwapEveryBlock final : public TxGenerator {
public:
    explicit SwapEveryBlock(core::EthAddr trader) : trader_(trader) {}
    std::unique_ptr<TxGenerator> clone() const override { return std::make_unique<SwapEveryBlock>(*this); }
    std::string debug_text() const override { return "SwapEveryBlock"; }
    void write_record(record::Writer& w) const override { w.null(); }
    std::string_view type_tag() const override { return "SwapEveryBlock"; }
    GeneratorId id() const override { return GeneratorId("swaps"); }
    Result<WithNextBlock<std::vector<TxRequest>>, SimulatorError> next(const SimulationClock& clock, SharedState&,
                                                                       std::span<const TxRequest>,
                                                                       const Metrics&) override {
        const bool zero_for_one = clock.current_block() % 2 == 0;
        std::vector<TxRequest> now;
        now.push_back(
            pool_request(trader_, RawUniswapV3Action(RawSwap{std::nullopt, zero_for_one, {amount_}, std::nullopt})));
        return WithNextBlock<std::vector<TxRequest>>{std::move(now), NextBlock::at(clock.current_block() + 1)};
    }

private:
    core::EthAddr trader_;
    num::I256 amount_ = *num::I256::parse("1000000000000000000");
};

core::TokenSymbol symbol(const char* text) { return core::TokenSymbol::create(text).value(); }

constexpr const char* kHolding = "1000000000000000000000000000";

core::EthAddr trader_of(const Simulator& simulator) {
    return *simulator.shared_state().address_book().address_of(core::Identifier::create("trader").value());
}

Wallet holding_wallet(const core::Identifier& actor) {
    Wallet wallet{.actor_name = actor};
    for (const char* token : {"USDC", "WETH"}) {
        wallet.holdings.insert_or_assign(symbol(token), Amount{num::Decimal::from_str(kHolding).value()});
    }
    return wallet;
}

core::EthAddr add_wallet(AddressBook& book, const char* actor, Wallet wallet) {
    return book.create_wallet(core::Identifier::create(actor).value(), std::move(wallet)).value();
}

// The pool at price 1 (tick 0) as the factory assembles it (its metrics collector included), with its first
// observation at the run's start.
std::unique_ptr<protocols::UniswapV3Native> pool_at_tick_zero(const SimulationTime& time) {
    return protocols::UniswapV3Native::create(
               bench::usdc_weth_pool_at_tick_zero(pool_id(), time.timestamp_at(0).value()))
        .value();
}

// WETH at 1 USDC, the numeraire.
SpotOracleBuilder spot_oracle() {
    SpotOracleBuilder spot(symbol("USDC"));
    (void)spot.add_custom_process(core::TokenSymbolPair::of(symbol("WETH"), symbol("USDC")).value(),
                                  {record::UtcDateTime{}}, {num::Decimal::from_u64(1)});
    return spot;
}

// The pool with the positions lp minted in block 0, and lp's wallet after paying for them: minted by
// transactions of a shared state of their own, so that the run starts from what they left.
struct MintedPool {
    std::unique_ptr<protocols::UniswapV3Native> pool;
    Wallet lp_wallet;
};
MintedPool minted_pool(const SimulationTime& time, const std::vector<RawMint>& mints) {
    AddressBook book;
    const core::EthAddr lp = add_wallet(book, "lp", holding_wallet(core::Identifier::create("lp").value()));
    SharedState shared(SharedState::Parts{
        .address_book = std::move(book),
        .registry = fields::SimulatorRegistry(std::make_unique<fields::EmptyFieldParser>()),
        .spot_oracle = spot_oracle().build().value(),
    });
    protocols::UniswapV3 pool = pool_at_tick_zero(time)->pool();
    shared.add_protocol(protocols::UniswapV3Native::create(pool).value());
    for (const RawMint& mint : mints) {
        auto minted = shared.execute_transaction(time, 0, pool_request(lp, RawUniswapV3Action(mint)));
        if (!minted.ok()) throw std::runtime_error(minted.error().full_chain());
    }
    pool.initial_state = shared.as_ref().get_protocol<UniswapV3State>(pool_id());
    return MintedPool{protocols::UniswapV3Native::create(std::move(pool)).value(), *shared.address_book().wallet(lp)};
}

RawMint mint_of(std::int32_t lower, std::int32_t upper, const char* liquidity) {
    return RawMint{std::nullopt, {lower, upper}, {*num::U128::parse(liquidity)}, std::nullopt};
}

Simulator pool_run() {
    const SimulationTime time = SimulationTime::make(0, kPoolBlocks - 1);
    std::vector<RawMint> mints;
    for (std::int32_t i = -50; i < 50; ++i) mints.push_back(mint_of(600 * i, 600 * i + 1200, "1000000000000000000000"));
    MintedPool minted = minted_pool(time, mints);
    auto shared = SharedStateBuilder::create(spot_oracle()).value();
    add_wallet(shared.address_book, "lp", std::move(minted.lp_wallet));
    const core::EthAddr trader =
        add_wallet(shared.address_book, "trader", holding_wallet(core::Identifier::create("trader").value()));
    SimulatorBuilder builder(time, std::move(shared));
    builder.observe_all_interval = 100;
    builder.add_protocol(std::move(minted.pool));
    builder.add_tx_generator(std::make_unique<SwapEveryBlock>(trader));
    return Simulator::setup(std::move(builder)).value();
}

// Steps the simulator to its end; the failure's text if a step failed.
std::optional<std::string> run_to_end(Simulator& simulator) {
    for (;;) {
        auto step = simulator.step();
        if (!step.ok()) return step.error().full_chain();
        if (!*step) return std::nullopt;
    }
}

void BM_PoolSwapBlocks(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Simulator simulator = pool_run();
        state.ResumeTiming();
        if (const auto failure = run_to_end(simulator)) {
            state.SkipWithError(failure->c_str());
            return;
        }
        state.PauseTiming();
        // A swap that failed would only be logged: none may fail, and the trader's balance must have moved.
        if (const FailureTally failed = simulator.take_failed_transactions().transactions; failed.count > 0) {
            const std::string text = std::to_string(failed.count) + " of the swaps failed, the first at block " +
                                     std::to_string(failed.first_block) + ": " + failed.first;
            state.SkipWithError(text.c_str());
            return;
        }
        const Wallet* trader = simulator.shared_state().address_book().wallet(trader_of(simulator));
        if (trader == nullptr ||
            trader->holdings.at(symbol("USDC")) == Amount{num::Decimal::from_str(kHolding).value()}) {
            state.SkipWithError("the swaps did not run");
            return;
        }
        state.ResumeTiming();
    }
    state.counters["blocks_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kPoolBlocks, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PoolSwapBlocks)->Unit(benchmark::kMillisecond);

// (c) the same pool with K positions of 10^18 over [-60(i + 1), 60(i + 1)) for i in 0..K-1, minted by the actor lp
//     in block 0 and never traded after, every field observed every 10 blocks, over blocks 0 to N - 1: time per
//     block. Each observation values the loss-versus-rebalancing of lp's K positions, which integrates the
//     pool's variance from its last price change on: flat per-block times from the short run to the long one
//     show that work carried on rather than done again.
Simulator quiet_pool_run(std::int64_t positions, std::uint64_t blocks) {
    const SimulationTime time = SimulationTime::make(0, blocks - 1);
    std::vector<RawMint> mints;
    for (std::int32_t i = 0; i < positions; ++i)
        mints.push_back(mint_of(-60 * (i + 1), 60 * (i + 1), "1000000000000000000"));
    MintedPool minted = minted_pool(time, mints);
    SimulatorBuilder builder(time, SharedStateBuilder::create(spot_oracle()).value());
    builder.observe_all_interval = 10;
    builder.add_protocol(std::move(minted.pool));
    NoTokens tokens;
    (void)builder.add_actor(ActorBuilderRecord::named(core::Identifier::create("lp").value()), tokens).value();
    return Simulator::setup(std::move(builder)).value();
}

void BM_QuietPoolObserved(benchmark::State& state) {
    const auto blocks = static_cast<std::uint64_t>(state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        Simulator simulator = quiet_pool_run(state.range(0), blocks);
        state.ResumeTiming();
        if (const auto failure = run_to_end(simulator)) {
            state.SkipWithError(failure->c_str());
            return;
        }
    }
    state.counters["time_per_block"] = benchmark::Counter(static_cast<double>(state.iterations()) * blocks,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_QuietPoolObserved)
    ->ArgNames({"positions", "blocks"})
    ->Args({10, 2'000})
    ->Args({10, 20'000})
    ->Args({1'000, 500})
    ->Args({1'000, 4'000})
    ->Unit(benchmark::kMillisecond);

}  // namespace pool_run

}  // namespace
