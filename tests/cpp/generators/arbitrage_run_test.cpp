// The arbitrager in a whole run: a native WETH/USDC pool priced by a market that rises from 2000 to 2200 and
// falls back over 200 blocks. The arbitrager reads the observables of the block before, so after block B the
// pool lies within one fee tier of the market price at B - 1, and it trades exactly where the pool was
// outside that band.
#include <gtest/gtest.h>

#include <cmath>

#include "ombrelix/generators/uniswap_v3_arbitrager.hpp"
#include "ombrelix/protocols/uniswap_v3/pool_factory.hpp"
#include "ombrelix/protocols/uniswap_v3/uniswap_v3_native.hpp"
#include "simulator/simulator_fixture.hpp"

namespace ombrelix::generators {
namespace {

using simulator::testing::dec;
using simulator::testing::token;

constexpr std::uint64_t kLastBlock = 200;
constexpr double kFee = 0.0005;
const simulator::SimulationTime kTime = simulator::SimulationTime::make(0, kLastBlock);

// The market: 2000 at block 0, up by 2 a block to 2200 at block 100, then down to 2000 at block 200.
double market_at(std::uint64_t block) {
    return block <= 100 ? 2000.0 + 2.0 * static_cast<double>(block) : 2200.0 - 2.0 * static_cast<double>(block - 100);
}

simulator::SpotOracleBuilder market() {
    std::vector<record::UtcDateTime> times;
    std::vector<std::optional<num::Decimal>> values;
    for (std::uint64_t block = 0; block <= kLastBlock; ++block) {
        times.push_back(kTime.timestamp_at(block).value());
        values.emplace_back(num::Decimal::from_f64(market_at(block)));
    }
    simulator::SpotOracleBuilder builder(token("USDC"));
    EXPECT_TRUE(builder.add_custom_process(core::TokenSymbolPair::parse("WETH/USDC").value(), times, values).ok());
    return builder;
}

// WETH/USDC, fee 500, decimals 18/6, at 2000 with 10,000,000 USDC.
std::unique_ptr<simulator::Protocol> native_pool() {
    const protocols::UniswapV3CustomState start{
        token("WETH"), token("USDC"), dec("0.0005"), {dec("10000000"), protocols::BalanceUnit::Token1}, 18, 6};
    auto pool = protocols::custom_pool(core::IdentifierOrAddr::create("univ3_weth_usdc_500").value(), start, {18, 6},
                                       2000.0, kTime);
    EXPECT_TRUE(pool.ok()) << (pool.ok() ? "" : pool.error().full_chain());
    return protocols::UniswapV3Native::create(std::move(pool).value()).value();
}

std::unique_ptr<simulator::TxGenerator> arbitrager() {
    UniswapV3Pool pool{core::EthAddr{}, 500, token("WETH"), token("USDC"), 18, 6, std::nullopt, std::nullopt};
    return std::make_unique<UniswapV3Arbitrager>(
        UniswapV3ArbitragerSettings{core::Identifier::create("arb").value(), {pool}, 1});
}

// The pool's price after each block, from block 0 to the last.
std::vector<double> pool_prices(bool with_arbitrager) {
    simulator::SimulatorBuilder builder(kTime, simulator::SharedStateBuilder::create(market()).value());
    builder.add_protocol(native_pool());
    if (with_arbitrager) builder.add_tx_generator(arbitrager());
    simulator::testing::NoTokenLookup tokens;
    EXPECT_TRUE(builder.add_actor(simulator::testing::actor("alice"), tokens).ok());
    builder.observe_all_interval = 1;
    builder.collect_all_observables = true;
    auto simulator = simulator::Simulator::setup(std::move(builder));
    EXPECT_TRUE(simulator.ok()) << (simulator.ok() ? "" : simulator.error().full_chain());
    const fields::SimulationField dex_spot =
        simulator::testing::parse_field(*simulator, "univ3_weth_usdc_500.dex_spot");
    std::vector<double> prices;
    for (;;) {
        auto step = simulator->step();
        EXPECT_TRUE(step.ok()) << (step.ok() ? "" : step.error().full_chain());
        if (!step.ok() || !*step) break;
        EXPECT_EQ((*step)->block, prices.size());
        prices.push_back((*step)->observables.at(dex_spot).value().to_f64());
    }
    EXPECT_EQ(prices.size(), kLastBlock + 1);
    // Its swaps run for an account without a wallet by design: nothing to warn of.
    EXPECT_TRUE(simulator->take_failed_transactions().unpaid.firsts.empty());
    return prices;
}

bool within_band(double price, double market, double tolerance = 0.0) {
    return price >= market * (1.0 - kFee) * (1.0 - tolerance) && price <= market * (1.0 + kFee) * (1.0 + tolerance);
}

TEST(ArbitrageRun, ThePoolFollowsTheMarketOneBlockBehind) {
    const std::vector<double> prices = pool_prices(true);
    ASSERT_EQ(prices.size(), kLastBlock + 1);
    int trades = 0;
    for (std::uint64_t block = 1; block < prices.size(); ++block) {
        const double before = market_at(block - 1);
        EXPECT_TRUE(within_band(prices[block], before, 1e-4))
            << "block " << block << ": pool " << prices[block] << ", market before " << before;
        const bool traded = prices[block] != prices[block - 1];
        EXPECT_EQ(traded, !within_band(prices[block - 1], before)) << "block " << block;
        trades += traded ? 1 : 0;
    }
    EXPECT_GT(trades, 100);
}

TEST(ArbitrageRun, WithoutTheArbitragerThePoolStays) {
    const std::vector<double> prices = pool_prices(false);
    ASSERT_FALSE(prices.empty());
    for (const double price : prices) EXPECT_EQ(price, prices[0]);
    EXPECT_NEAR(prices[0], 2000.0, 2000.0 * 1e-4);
}

}  // namespace
}  // namespace ombrelix::generators
