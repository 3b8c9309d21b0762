// A real pool's start at a block against both loopback peers: its information from the embedded table,
// slot0 from the node, positions from the data service, then its ticks and in-range liquidity; and the
// same on an async runtime as the engine's historical set-up takes it.
#include <gtest/gtest.h>

#include "data/pool_peers_fixture.hpp"
#include "data/row_bytes.hpp"
#include "ombrelix/data/pool_initial_state.hpp"

namespace ombrelix::data::test {
namespace {

constexpr std::uint64_t kBlock = 15'000'000;
// The liquidity texts are read as hex: 0x64 is 100 and 0x32 is 50, which gives the gross and net
// values expected below.
const std::string kTwoPositions = R"({"messages": [{"fields": {"positions": [
    {"tick_lower": -60, "tick_upper": 60, "liquidity": "64"}, {"tick_lower": 0, "tick_upper": 60, "liquidity": "32"}]}}]})";
const std::string kPriceOne = "79228162514264337593543950336";  // 2^96

struct Tick {
    std::int32_t tick;
    std::uint64_t gross;
    std::int64_t net;
};

void expect_ticks(const std::vector<protocols::LoadedTick>& ticks, const std::vector<Tick>& expected) {
    ASSERT_EQ(ticks.size(), expected.size());
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        EXPECT_EQ(ticks[i].tick, expected[i].tick);
        EXPECT_EQ(ticks[i].liquidity_gross, num::U128(expected[i].gross)) << ticks[i].tick;
        EXPECT_EQ(ticks[i].liquidity_net, num::I128(expected[i].net)) << ticks[i].tick;
    }
}

class PoolInitialStateTest : public PoolPeersTest {
protected:
    void SetUp() override {
        PoolPeersTest::SetUp();
        // Every test starts with the same two positions scripted on the data service.
        data_service().script("GetPoolPositions", kTwoPositions);
    }
    Result<PoolInitialState, simulator::SimulatorError> load(const std::string& scenario,
                                                             const simulator::Asset& contract = usdc_weth_pool()) {
        // The scenario is handed to the client. In the slot0 scenarios the last part becomes the
        // pool's tick, as the tick and liquidity checks show.
        return load_pool_initial_state(client(scenario), kBlock, contract.address);
    }
};

TEST_F(PoolInitialStateTest, InformationSlot0AndPositionsBecomeTheStart) {
    const PoolInitialState state = load("slot0/" + kPriceOne + "/0").value();
    // At tick 0 both positions are in range, so liquidity is 100 + 50 = 150.
    expect_ticks(state.ticks, {{-60, 100, 100}, {0, 50, 50}, {60, 150, -150}});
    EXPECT_EQ(state.liquidity, num::U128(150u));
    EXPECT_EQ(state.tick, 0);
    EXPECT_EQ(state.sqrt_price_x96, num::U160::parse(kPriceOne).value());
    EXPECT_EQ(state.pool_info.token0_symbol, "USDC");
    EXPECT_EQ(state.pool_info.token1_symbol, "WETH");
    EXPECT_EQ(state.pool_info.fee_tier, 500u);
    EXPECT_EQ(state.pool_info.tick_spacing, 10);

    // The node is asked twice, and the data service once for positions at the pool and block.
    EXPECT_EQ(node_requests().size(), 2u);
    EXPECT_EQ(service_methods(), std::vector<std::string>{"/protocols.v1.UniswapV3Service/GetPoolPositions"});
    EXPECT_EQ(json_text(data_service().requests()[0].find("fields")),
              R"({"pool_address":")" + std::string(kPoolHex) + R"(","block_number":15000000})");
}

TEST_F(PoolInitialStateTest, InRangeLiquidityAtTheBoundsOfThePositions) {
    // At 60 both positions end, and an upper bound lies outside the range, so nothing counts. At
    // -60 only the wider position counts.
    EXPECT_EQ(load("slot0/" + kPriceOne + "/60").value().liquidity, num::U128(0u));
    EXPECT_EQ(load("slot0/" + kPriceOne + "/-60").value().liquidity, num::U128(100u));
}

TEST_F(PoolInitialStateTest, AnUnknownPoolFailsBeforeAnyRequest) {
    const simulator::Asset unknown{core::EthAddr::parse("0x00000000000000000000000000000000000000aa").value()};
    // The pool is looked up in the embedded table first, so an unknown address fails with no
    // request to either peer.
    EXPECT_EQ(load("ok", unknown).error().text(),
              "Pool not found: Asset { address: 0x00000000000000000000000000000000000000aa }");
    EXPECT_TRUE(node_requests().empty());
    EXPECT_TRUE(data_service().requests().empty());
}

TEST_F(PoolInitialStateTest, AFailedSlot0EndsItWithoutPositions) {
    // A reverted slot0 call is reported as the contract missing at that block, and positions are
    // never requested.
    EXPECT_EQ(load("reverted").error().text(),
              "Contract Asset { address: 0x" + std::string(kPoolHex) + " } not found at block 15000000");
    EXPECT_TRUE(data_service().requests().empty());
    EXPECT_EQ(load("ok", usdc_weth_pool()).ok(), true);  // the same pool loads once the node answers
}

TEST_F(PoolInitialStateTest, OnARuntimeAsTheHistoricalSetUpTakesIt) {
    auto runtime = util::AsyncRuntime::build(2).value();
    const protocols::LoadedPoolData data =
        load_historical_pool(client("slot0/" + kPriceOne + "/0"), *runtime, usdc_weth_pool().address, kBlock).value();
    EXPECT_EQ(data.token0, "USDC");
    EXPECT_EQ(data.decimals0, 6);
    EXPECT_EQ(data.decimals1, 18);
    EXPECT_EQ(data.fee, 500u);
    EXPECT_EQ(data.tick, 0);
    EXPECT_EQ(data.liquidity, num::U128(150u));
    EXPECT_EQ(data.ticks.size(), 3u);

    const auto failed = load_historical_pool(client("ok", false), *runtime, usdc_weth_pool().address, kBlock);
    // This client's failure surfaces as a generic error naming the missing eth RPC configuration.
    EXPECT_EQ(failed.error().message(), "Generic error: eth RPC configuration missing");
}

}  // namespace
}  // namespace ombrelix::data::test
