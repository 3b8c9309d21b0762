// Historical pools in the native factory over the data library: a real pool's start at the block before the
// run (slot0 from the loopback node, positions from the loopback data service) with the generator that
// replays its recorded calls (laid down in the client's call cache).
#include <gtest/gtest.h>

#include "data/pool_peers_fixture.hpp"
#include "ombrelix/data/cache/cache_result.hpp"
#include "ombrelix/generators/dalvorin_pool_history.hpp"
#include "ombrelix/protocols/uniswap_v3/pool_factory.hpp"
#include "ombrelix/protocols/uniswap_v3/uniswap_v3_native.hpp"

namespace ombrelix::generators {
namespace {

using data::test::data_service;
using data::test::json_text;

constexpr std::uint64_t kFirst = 15'000'001;
const std::string kPriceOne = "79228162514264337593543950336";  // 2^96

// No token is looked up for a historical pool.
class NoTokens final : public simulator::TokenLookup {
public:
    Result<void, Error> runtime() override { return {}; }
    Result<std::optional<simulator::TokenLookupInfo>, Error> find(const core::TokenSymbol&) override {
        return err(Error("no token lookup expected"));
    }
};

class PoolHistoryTest : public data::test::PoolPeersTest {
protected:
    void SetUp() override {
        PoolPeersTest::SetUp();
        data_service().script("GetPoolPositions", R"({"messages": [{"fields": {"positions": [
            {"tick_lower": -60, "tick_upper": 60, "liquidity": "64"}]}}]})");
        runtime_ = util::AsyncRuntime::build(2).value();
    }
    // The client of the node scenario, with no calls recorded over the run's first range.
    std::shared_ptr<data::DalvorinClient> client_with_history(const std::string& scenario) {
        auto made = std::make_shared<data::DalvorinClient>(client(scenario));
        const std::string arguments = "contract = Asset { address: 0x" + std::string(data::test::kPoolHex) +
                                      " }, begin = BlockNumber(" + std::to_string(kFirst) +
                                      "), end = Some(BlockNumber(" + std::to_string(kFirst + 9) +
                                      ")), limit = None, offset = None";
        EXPECT_TRUE(
            data::cache_result<data::PoolCallsList>(made->cache_settings, "uniswap_v3_pool_calls", arguments, [] {
                return Result<data::PoolCallsList, Error>(data::PoolCallsList{});
            }).ok());
        return made;
    }
    Result<protocols::BuiltPools, Error> build(const protocols::InitialState& state, protocols::PoolHistory& history) {
        NoTokens tokens;
        simulator::SpotOracleBuilder spot(core::TokenSymbol::create("USDC").value());
        protocols::PoolFactorySources sources{spot, tokens, &history};
        return protocols::create_pool(core::IdentifierOrAddr::create("pool_a").value(),
                                      simulator::SimulationTime::make(kFirst, kFirst + 9), sources, state);
    }

    std::shared_ptr<util::AsyncRuntime> runtime_;
};

TEST_F(PoolHistoryTest, AHistoricalPoolComesWithItsReplay) {
    DalvorinPoolHistory history(client_with_history("slot0/" + kPriceOne + "/0"), runtime_);
    const auto built =
        build(protocols::InitialState{protocols::UniswapV3HistoricalState{data::test::usdc_weth_pool().address}},
              history)
            .value();
    ASSERT_EQ(built.protocols.size(), 1u);
    ASSERT_EQ(built.generators.size(), 1u);
    EXPECT_EQ(built.protocols[0]->id().text(), "pool_a");
    EXPECT_EQ(built.generators[0]->id().view(), "backtest_pool_a");
    EXPECT_EQ(built.generators[0]->type_tag(), "DalvorinHistoricalGenerator");
    // The pool stands as the real one did at the end of the block before the run.
    EXPECT_EQ(json_text(data_service().requests()[0].find("fields")),
              R"({"pool_address":")" + std::string(data::test::kPoolHex) + R"(","block_number":15000000})");
}

TEST_F(PoolHistoryTest, ANodeFailureEndsTheLoadBeforeAnyReplay) {
    DalvorinPoolHistory history(client_with_history("reverted"), runtime_);
    EXPECT_EQ(build(protocols::InitialState{protocols::UniswapV3HistoricalState{data::test::usdc_weth_pool().address}},
                    history)
                  .error()
                  .message(),
              "Contract Asset { address: 0x" + std::string(data::test::kPoolHex) + " } not found at block 15000000");
    EXPECT_TRUE(data_service().requests().empty());

    DalvorinPoolHistory no_node(std::make_shared<data::DalvorinClient>(client("ok", false)), runtime_);
    EXPECT_EQ(build(protocols::InitialState{protocols::UniswapV3HistoricalState{data::test::usdc_weth_pool().address}},
                    no_node)
                  .error()
                  .message(),
              "Generic error: eth RPC configuration missing");
}

}  // namespace
}  // namespace ombrelix::generators
