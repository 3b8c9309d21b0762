// A pool's slot0 at a block from the loopback node (and, for a moment, the block from the loopback data
// service): the row, the two requests, and how the node's failures are classified.
#include <gtest/gtest.h>

#include "data/pool_peers_fixture.hpp"
#include "ombrelix/data/engine_queries/pool_queries.hpp"
#include "ombrelix/data/py_query/pool_queries.hpp"

namespace ombrelix::data::test {
namespace {

// Its hex form, 0xbcda99, is the block parameter in both node requests.
constexpr std::uint64_t kBlock = 12376729;  // 0xbcda99
// The loopback node's header time of a block.
constexpr std::int64_t header_time(std::uint64_t block) {
    // Twelve seconds per block, counted from block 17,000,000. For kBlock, 12 × (12,376,729 −
    // 17,000,000) = −55,479,252, which gives 1,625,859,203.
    return 1'681'338'455 + 12 * (static_cast<std::int64_t>(block) - 17'000'000);
}

simulator::Asset pool() { return usdc_weth_pool(); }

// The expected text when the slot0 call yields no usable answer, built with the fixture's pool
// address.
std::string contract_not_found(std::uint64_t block) {
    return "Contract Asset { address: 0x" + std::string(kPoolHex) + " } not found at block " + std::to_string(block);
}

class Slot0Test : public PoolPeersTest {
protected:
    // Runs the engine query against the fixture's client for the named loopback scenario.
    Result<UniswapV3PoolSlot0Data, simulator::SimulatorError> slot0_at(const std::string& scenario,
                                                                       std::uint64_t block = kBlock) {
        return engine_queries::uniswap_v3_pool_slot0_data(client(scenario), pool(), core::BlockNumber{block});
    }
    // Gives "ok" on success, so a scenario that ought to fail still compares as text.
    std::string failure_at(const std::string& scenario) {
        auto result = slot0_at(scenario);
        return result.ok() ? std::string("ok") : result.error().text();
    }
};

// The slot0 eth_call comes first and the header fetch second, with false asking the node for
// transaction hashes only. A block number needs no block lookup and writes no cache file.
TEST_F(Slot0Test, ABlockNumberTakesTwoNodeRequestsAndNoDataService) {
    const UniswapV3PoolSlot0Data row = slot0_at("ok").value();
    EXPECT_EQ(row.block_number, kBlock);
    EXPECT_EQ(row.tick, -100);
    EXPECT_EQ(row.sqrt_price_ratio_x96, num::U160::parse("1987031604123529768473284327407512").value());
    EXPECT_EQ(row.timestamp, (record::UtcDateTime{header_time(kBlock), 0}));
    EXPECT_EQ(node_requests(), (std::vector<std::string>{R"(eth_call [{"to":"0x)" + std::string(kPoolHex) +
                                                             R"(","data":"0x3850c7bd"},"0xbcda99"])",
                                                         R"(eth_getBlockByNumber ["0xbcda99",false])"}));
    EXPECT_TRUE(data_service().requests().empty());
    EXPECT_TRUE(files().empty());
}

// The timestamp 5 in the scripted answer is not used, because the row's time comes from the node's
// header. Over two calls the data service sees a single lookup and one cache file is written,
// while the node gets two requests per call. Later, an empty lookup answer fails before any node
// request is sent.
TEST_F(Slot0Test, AMomentTakesTheBlockFromTheCachedLookupAndTheTimeFromTheHeader) {
    data_service().script("GetLastBlockBeforeTimestamp",
                          R"({"messages": [{"fields": {"block": {"number": 12376729, "timestamp": 5}}}]})");
    const core::BlockNumberOrTimestamp moment{utc("2021-05-05T00:00:00Z")};
    const DalvorinClient twice = client("ok");
    for (int call = 0; call < 2; ++call) {
        const UniswapV3PoolSlot0Data row = engine_queries::uniswap_v3_pool_slot0_data(twice, pool(), moment).value();
        EXPECT_EQ(row.block_number, kBlock);
        EXPECT_EQ(row.timestamp, (record::UtcDateTime{header_time(kBlock), 0}));
    }
    EXPECT_EQ(service_methods(), std::vector<std::string>{"/chain.v1.BlockService/GetLastBlockBeforeTimestamp"});
    EXPECT_EQ(node_requests().size(), 4u);
    EXPECT_EQ(files().size(), 1u);

    data_service().script("GetLastBlockBeforeTimestamp", R"({"messages": [{"fields": {}}]})");
    const auto none = engine_queries::uniswap_v3_pool_slot0_data(
        client("ok"), pool(), core::BlockNumberOrTimestamp{utc("2020-01-01T00:00:00Z")});
    EXPECT_EQ(none.error().text(), "Generic error: No block found before timestamp 2020-01-01 00:00:00 UTC");
    EXPECT_TRUE(node_requests().empty());
}

TEST_F(Slot0Test, FailuresOfTheSlot0CallByClass) {
    // 58 zeros followed by 800000 make a 64-digit word whose value, 0x800000, sets bit 23 without
    // the sign extension above it. Such a word fails the int24 check in the tuple.
    const std::string tick_with_bit_23 = std::string(58, '0') + "800000";
    const struct {
        std::string scenario;
        std::string text;
    } cases[] = {
        {"empty", contract_not_found(kBlock)},
        {"short", contract_not_found(kBlock)},
        {"reverted", contract_not_found(kBlock)},
        {"blocknotfound", "Block not found: 12376729"},
        {"nodeerror/-32001/header%20missing", "Block not found: 12376729"},
        {"nodeerror/-32000/Block%20not%20found", "Generic error: error code -32000: Block not found"},
        {"long", "Generic error: ABI decoding failed: reserialization did not match original"},
        {"slot0word/1/" + tick_with_bit_23,
         "Generic error: type check failed for (uint160,int24,uint16,uint16,uint16,uint8,bool) with data: "},
    };
    for (const auto& c : cases) {
        const std::string text = failure_at(c.scenario);
        // Only the start is compared, because the type-check text goes on with the returned data.
        EXPECT_EQ(text.substr(0, c.text.size()), c.text) << c.scenario;
        EXPECT_EQ(node_requests().size(), 1u) << c.scenario << ": no header request after a failed slot0";
    }
}

TEST_F(Slot0Test, WordsAndHeaderTimesAtTheirLimits) {
    // A word of all f digits is a sign-extended -1 for the int24 tick.
    EXPECT_EQ(slot0_at("slot0word/1/" + std::string(64, 'f')).value().tick, -1);
    EXPECT_TRUE(slot0_at("slot0word/6/" + std::string(63, '0') + "2").ok()) << "unlocked's last byte 2 passes";
    // Header time 0 gives the epoch. The largest 64-bit value has no calendar date, and a null
    // header reads as a missing block.
    EXPECT_EQ(slot0_at("header/0x0").value().timestamp, (record::UtcDateTime{0, 0}));
    EXPECT_EQ(failure_at("header/0xffffffffffffffff"),
              "Generic error: Block 12376729 has a timestamp with no calendar date: 18446744073709551615");
    EXPECT_EQ(failure_at("header/null"), "Generic error: Block not found");
    // Two node requests are expected here: the slot0 call and the header request that came back
    // null.
    EXPECT_EQ(node_requests().size(), 2u);
}

// false gives a client without the node endpoint. The py_query wrapper adds the query name, and
// the fake node's request count stays where it was.
TEST_F(Slot0Test, WithoutTheNodeEndpointNothingIsSent) {
    const auto before = node::test::fake_node().requests().size();
    const auto result = py_query_uniswap_v3_pool_slot0_data(client("ok", false), pool(), core::BlockNumber{kBlock});
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message(),
              "Error in uniswap_v3_pool_slot0_data: Generic error: eth RPC configuration missing");
    EXPECT_EQ(node::test::fake_node().requests().size(), before);
}

TEST_F(Slot0Test, PositionBodiesShareOnePrefix) {
    // A default DataSource carries no gRPC configuration, so both position queries fail and report
    // under the single name uniswap_v3_pool_liquidity_positions.
    DalvorinClient no_grpc(CacheSettings{}, std::make_shared<const DataSource>());
    const char* expected = "Error in uniswap_v3_pool_liquidity_positions: Generic error: gRPC configuration missing";
    EXPECT_EQ(py_query_uniswap_v3_pool_liquidity_positions_by_number(no_grpc, pool(), 1).error().message(), expected);
    EXPECT_EQ(py_query_uniswap_v3_pool_liquidity_positions_by_timestamp(no_grpc, pool(), record::UtcDateTime{})
                  .error()
                  .message(),
              expected);
}

}  // namespace
}  // namespace ombrelix::data::test
