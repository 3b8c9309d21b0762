// The pool factory: custom pools priced by the spot oracle at the block before the start, historical pools
// and their replay generators, and configurations of several pools.
#include <gtest/gtest.h>

#include "ombrelix/protocols/uniswap_v3/pool_factory.hpp"
#include "pool_sources.hpp"
#include "protocol_fixture.hpp"

namespace ombrelix::protocols::testing {
namespace {

// Protocol ids are listed before generator ids, so each expected vector checks the order inside
// each list and also that every protocol comes before every generator.
std::vector<std::string> ids(const BuiltPools& built) {
    std::vector<std::string> out;
    for (const auto& protocol : built.protocols) out.emplace_back(protocol->id().text());
    for (const auto& generator : built.generators) out.emplace_back(generator->id().view());
    return out;
}

// Bundles the spot oracle (WETH at 2000 USDC), the counting token lookup and the recorded history.
// view() hands the history out by address, so a change made to it after view() is still seen, such
// as setting replay_error later on.
struct Sources {
    simulator::SpotOracleBuilder spot = weth_priced_at(2000);
    KnownTokens tokens;
    RecordedHistory history;
    PoolFactorySources view() { return {spot, tokens, &history}; }
};

// Each name becomes one historical pool with a default state, kept in the given order.
Pools<UniswapV3HistoricalState> real_pools(std::initializer_list<const char*> names) {
    Pools<UniswapV3HistoricalState> pools;
    for (const char* name : names) pools.pools.push_back({protocol_id(name), UniswapV3HistoricalState{}});
    return pools;
}

// The pool has fee tier 0.0005 and 1000 USDC as its balance, priced from the oracle's WETH/USDC
// series.
TEST(PoolFactory, ACustomPoolStartsAtTheSpotPriceBeforeTheRun) {
    Sources sources;
    auto view = sources.view();
    const UniswapV3 pool =
        build_pool_state(protocol_id("pool_a"), weth_usdc("0.0005", "1000", BalanceUnit::Token1), kTime, view).value();
    // weth_usdc gives both decimals, so the token lookup is never called.
    EXPECT_EQ(sources.tokens.calls, 0);
    // The tier 0.0005 times 10^6 gives a fee of 500.
    EXPECT_EQ(pool.fee, num::Uint<24>(500u));
    // 1000 USDC is 1e9 raw units of token1. The raw price is 2000 × 10^6 / 10^18 = 2e-9, whose
    // root is about 4.472e-5, and 1e9 / 4.472e-5 ≈ 22360679774998.
    EXPECT_EQ(pool.initial_state.liquidity.to_string(), "22360679774998");
    // ln(2e-9) / ln(1.0001) ≈ -200311.x, which floors to -200312.
    EXPECT_EQ(pool.initial_state.slot0.tick, -200312);

    // USDC/WETH is priced through its reverse pair: 1 / 2000.
    UniswapV3CustomState reversed = weth_usdc("0.0005", "1000", BalanceUnit::Token1);
    std::swap(reversed.symbol_token0, reversed.symbol_token1);
    reversed.decimals0 = 6;
    reversed.decimals1 = 18;
    EXPECT_EQ(build_pool_state(protocol_id("pool_b"), reversed, kTime, view).value().initial_state.slot0.tick,
              200311);  // floor(ln(1 / 2000 × 10^12) / ln 1.0001)
}

TEST(PoolFactory, OracleErrors) {
    Sources sources;
    auto view = sources.view();
    UniswapV3CustomState unpriced = weth_usdc("0.003", "1", BalanceUnit::Token0);
    unpriced.symbol_token1 = token("DAI");
    // The oracle only has a WETH/USDC series, so a WETH/DAI pool cannot be priced and the oracle's
    // message is passed on with a prefix.
    EXPECT_EQ(build_pool_state(protocol_id("p"), unpriced, kTime, view).error().message(),
              "Spot error: No data source found for pair WETH/DAI");

    // This oracle requires WBTC but has no series for it, so it fails before any pair is priced. A
    // null history is allowed here because a custom pool never loads history.
    simulator::SpotOracleBuilder no_source(token("USDC"));
    no_source.mandatory_tokens.push_back(token("WBTC"));
    PoolFactorySources bad{no_source, sources.tokens, nullptr};
    EXPECT_EQ(
        build_pool_state(protocol_id("p"), weth_usdc("0.003", "1", BalanceUnit::Token0), kTime, bad).error().message(),
        "Spot error: Missing mandatory token WBTC");
}

TEST(PoolFactory, CreatePool) {
    Sources sources;
    sources.history.data = usdc_weth();
    auto view = sources.view();

    // A custom start gives one protocol and no generator.
    const BuiltPools custom =
        create_pool(protocol_id("pool_a"), kTime, view, InitialState{weth_usdc("0.003", "1", BalanceUnit::Token0)})
            .value();
    EXPECT_EQ(ids(custom), (std::vector<std::string>{"pool_a"}));
    EXPECT_EQ(custom.protocols[0]->type_tag(), "UniswapV3Native");

    // A historical start gives the pool plus a replay generator named "backtest_" followed by the
    // pool id.
    const BuiltPools historical =
        create_pool(protocol_id("pool_b"), kTime, view, InitialState{UniswapV3HistoricalState{}}).value();
    EXPECT_EQ(ids(historical), (std::vector<std::string>{"pool_b", "backtest_pool_b"}));
    // The fee comes from the loaded data (usdc_weth has fee 500), not from the oracle.
    EXPECT_EQ(historical.protocols[0]->pool().fee, num::Uint<24>(500u));
    // kTime starts at block 100, so the history is read at block 99, the block before the start.
    EXPECT_EQ(sources.history.blocks, (std::vector<std::uint64_t>{99}));

    // The history's replay error is passed on word for word, even though the pool state itself
    // loaded.
    sources.history.replay_error = "no calls recorded";
    EXPECT_EQ(
        create_pool(protocol_id("pool_b"), kTime, view, InitialState{UniswapV3HistoricalState{}}).error().message(),
        "no calls recorded");
    // Without a history, a historical pool cannot be built at all.
    PoolFactorySources offline{sources.spot, sources.tokens, nullptr};
    EXPECT_EQ(
        create_pool(protocol_id("pool_b"), kTime, offline, InitialState{UniswapV3HistoricalState{}}).error().message(),
        "Dalvorin client is unavailable");
}

TEST(PoolFactory, ABacktestReplaysEachPoolInOrder) {
    Sources sources;
    sources.history.data = usdc_weth();
    auto view = sources.view();
    // Pools are built in the order the config lists them ("b" before "a"), and the generators
    // follow the same order after all the protocols.
    const BuiltPools built = create_from_config(kTime, view, UniswapV3FactoryConfig{real_pools({"b", "a"})}).value();
    EXPECT_EQ(ids(built), (std::vector<std::string>{"b", "a", "backtest_b", "backtest_a"}));
}

TEST(PoolFactory, ASimulationBuildsCustomPoolsFirstAndNoGenerators) {
    Sources sources;
    sources.history.data = usdc_weth();
    auto view = sources.view();
    UniswapV3Protocol protocol;
    // The historical pool is listed first here, yet the result below still puts the custom pool
    // before it.
    protocol.initial_state.historical_state = real_pools({"real"});
    protocol.initial_state.custom_state =
        Pools<UniswapV3CustomState>{{{protocol_id("custom"), weth_usdc("0.003", "1", BalanceUnit::Token0)}}};
    const BuiltPools built = create_from_config(kTime, view, UniswapV3FactoryConfig{protocol}).value();
    EXPECT_EQ(ids(built), (std::vector<std::string>{"custom", "real"}));

    // The first failure ends it.
    protocol.initial_state.custom_state->pools.push_back(
        {protocol_id("bad"), weth_usdc("0.003", "nan", BalanceUnit::Token0)});
    EXPECT_EQ(create_from_config(kTime, view, UniswapV3FactoryConfig{protocol}).error().message(),
              "Invalid initial liquidity: NaN");
    // An empty protocol config is not an error: it simply yields no protocols.
    EXPECT_TRUE(create_from_config(kTime, view, UniswapV3FactoryConfig{UniswapV3Protocol{}}).value().protocols.empty());
}

}  // namespace
}  // namespace ombrelix::protocols::testing
