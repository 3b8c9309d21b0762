// Historical pools in the native factory over the data library: a real pool's start at the block before the
// run (slot0 from the loopback node, positions from the loopback data service) with the generator that
// replays its recorded calls (laid down in the client's call cache).
#include <gtest/gtest.h>

#include "historical_pool_fixture.hpp"

namespace ombrelix::generators::test {
namespace {

using data::test::data_service;
using data::test::json_text;

const std::string kPriceOne = "79228162514264337593543950336";  // 2^96

class PoolHistoryTest : public HistoricalPoolTest {
protected:
    void SetUp() override {
        HistoricalPoolTest::SetUp();
        data_service().script("GetPoolPositions", R"({"messages": [{"fields": {"positions": [
            {"tick_lower": -60, "tick_upper": 60, "liquidity": "64"}]}}]})");
    }
};

TEST_F(PoolHistoryTest, AHistoricalPoolComesWithItsReplay) {
    const auto built = build(client_with_history("slot0/" + kPriceOne + "/0")).value();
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
    EXPECT_EQ(build(client_with_history("reverted")).error().message(),
              "Contract Asset { address: 0x" + std::string(data::test::kPoolHex) + " } not found at block 15000000");
    EXPECT_TRUE(data_service().requests().empty());

    EXPECT_EQ(build(client_with_history("ok", kFirstBlock, false)).error().message(),
              "Generic error: eth RPC configuration missing");
}

}  // namespace
}  // namespace ombrelix::generators::test
