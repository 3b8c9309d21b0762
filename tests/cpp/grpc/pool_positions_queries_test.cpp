// The liquidity-position queries of a pool, by block number and by moment, against the loopback data
// service, through the call cache.
#include <gtest/gtest.h>

#include "cache/cache_fixture.hpp"
#include "data/row_bytes.hpp"
#include "grpc/fake_data_service.hpp"
#include "ombrelix/data/queries/uniswap_v3_pool_liquidity_positions.hpp"

namespace ombrelix::data::test {
namespace {

// The pool address as 40 hex digits without a 0x prefix. pool() turns it into bytes, and the
// expected request and call texts embed it as written.
constexpr const char* kPool = "88e6a0c2ddd26feeb64f039a2c41296fcb3f5640";

// Reads kPool two hex digits at a time, so byte i comes from characters 2i and 2i+1; the first
// byte is 0x88.
simulator::Asset pool() {
    simulator::Asset a;
    for (std::size_t i = 0; i < 20; ++i)
        a.address.bytes[i] = static_cast<std::uint8_t>(std::stoi(std::string(kPool + 2 * i, 2), nullptr, 16));
    return a;
}

// An address with all 20 bytes equal to byte; pool_of(0x22) matches the owner written as twenty
// "22" pairs.
core::EthAddr pool_of(std::uint8_t byte) {
    core::EthAddr a;
    a.bytes.fill(byte);
    return a;
}

// Two positions. The first has an owner and a token id; the second has neither and yields no token
// id and a default address. Liquidity is read as hexadecimal: "64" becomes 100 and "32" becomes
// 50.
const std::string kTwoPositions = R"({"messages": [{"fields": {"positions": [
    {"tick_lower": -60, "tick_upper": 60, "liquidity": "64", "owner": ")" +
                                  repeat("22", 20) + R"(", "token_id": 5},
    {"tick_lower": 0, "tick_upper": 60, "liquidity": "32"}]}}]})";

class PositionQueriesTest : public CacheTest {
protected:
    // Stops the test if the service is down, then resets it so each test starts with an empty
    // record of requests.
    void SetUp() override {
        CacheTest::SetUp();
        ASSERT_TRUE(data_service().running()) << "the loopback data service did not start";
        data_service().reset();
    }
    // A client over the loopback service, or over a port where nothing listens.
    DalvorinClient client(bool reachable = true, bool with_grpc = true) const {
        // All clients share the fixture's cache directory, so a later client reads files an
        // earlier one wrote. reachable=false points at port 1, so any answer must come from the
        // cache. Without with_grpc, queries fail with "gRPC configuration missing".
        CacheSettings settings;
        settings.cache_dir = dir_.string();
        DataSource source;
        if (with_grpc)
            source.grpc =
                EndpointDescriptor{reachable ? data_service().url() : "http://127.0.0.1:1", std::nullopt, false};
        return DalvorinClient(settings, std::make_shared<const DataSource>(source));
    }
    std::vector<std::string> methods_and_requests() const {
        std::vector<std::string> out;
        for (const auto& request : data_service().requests())
            out.push_back(request.find("method")->text() + " " + request.find("request")->text());
        return out;
    }
};

// Rows keep the order of the answer's list, and the call log holds one line naming the contract
// and block 0.
TEST_F(PositionQueriesTest, ByNumberSendsTheBlockAndCachesTheRowsInOrder) {
    data_service().script("GetPoolPositions", kTwoPositions);
    const auto rows = queries::uniswap_v3_pool_liquidity_positions_by_number(client(), pool(), 0).value();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (UniswapV3PoolLiquidityPositionsRowData{5, pool_of(0x22), -60, 60, 100}));
    EXPECT_EQ(rows[1], (UniswapV3PoolLiquidityPositionsRowData{std::nullopt, {}, 0, 60, 50}));
    EXPECT_EQ(methods_and_requests(), std::vector<std::string>{"/protocols.v1.UniswapV3Service/GetPoolPositions 0a14" +
                                                               std::string(kPool) + "1000"});
    EXPECT_EQ(call_texts(), std::vector<std::string>{"uniswap_v3_pool_liquidity_positions_by_number(contract = Asset { "
                                                     "address: 0x" +
                                                     std::string(kPool) + " }, at = 0)"});
    // The file answers: nothing listens where this client would fetch.
    EXPECT_EQ(queries::uniswap_v3_pool_liquidity_positions_by_number(client(false), pool(), 0).value(), rows);
}

// An answer with no positions field gives zero rows and is still cached, so after the reset an
// unreachable client gets the same empty list and no request is recorded.
TEST_F(PositionQueriesTest, AnEmptyListIsCachedAndReadBackWithoutTheService) {
    data_service().script("GetPoolPositions", R"({"messages": [{"fields": {}}]})");
    EXPECT_TRUE(queries::uniswap_v3_pool_liquidity_positions_by_number(client(), pool(), 7).value().empty());
    data_service().reset();
    EXPECT_TRUE(queries::uniswap_v3_pool_liquidity_positions_by_number(client(false), pool(), 7).value().empty());
    EXPECT_TRUE(data_service().requests().empty());
}

// The first three calls fail before sending anything. 4294967296 is 2^32, one past the largest
// 32-bit value. UtcDateTime{-1, 0} is one second before 1970. The third client has no gRPC
// endpoint. In the last case, a 21-byte owner in the second position fails the whole answer, and
// no cache file is written.
TEST_F(PositionQueriesTest, FailuresSendNothingOrLeaveNoRowsAndNoFile) {
    const auto failure = [&](auto result) { return result.ok() ? std::string("ok") : result.error().message(); };
    EXPECT_EQ(failure(queries::uniswap_v3_pool_liquidity_positions_by_number(client(), pool(), 4294967296)),
              "Invalid argument: block number 4294967296 does not fit 32 bits");
    EXPECT_EQ(failure(queries::uniswap_v3_pool_liquidity_positions_by_timestamp(client(), pool(),
                                                                                record::UtcDateTime{-1, 0})),
              "Invalid argument: timestamp 1969-12-31T23:59:59Z does not fit 32-bit Unix seconds");
    EXPECT_EQ(failure(queries::uniswap_v3_pool_liquidity_positions_by_number(client(true, false), pool(), 1)),
              "gRPC configuration missing");
    EXPECT_TRUE(data_service().requests().empty());

    data_service().script("GetPoolPositions", R"({"messages": [{"fields": {"positions": [{}, {"owner": ")" +
                                                  repeat("00", 21) + R"("}]}}]})");
    EXPECT_EQ(failure(queries::uniswap_v3_pool_liquidity_positions_by_number(client(), pool(), 1)),
              "input string has an invalid number of bytes");
    EXPECT_TRUE(files().empty());
}

// 2024-01-02T03:04:05.25Z becomes 1704164645 seconds: 1704067200 for the start of 2024, plus 86400
// + 10800 + 245, with the quarter second dropped. The positions request then carries the looked-up
// block 77.
TEST_F(PositionQueriesTest, ByMomentLooksTheBlockUpThenFetchesOverTheSameClient) {
    data_service().script("GetLastBlockBeforeTimestamp",
                          R"({"messages": [{"fields": {"block": {"number": 77, "timestamp": 1}}}]})");
    data_service().script("GetPoolPositions", kTwoPositions);
    const record::UtcDateTime at = utc("2024-01-02T03:04:05.25Z");
    EXPECT_EQ(queries::uniswap_v3_pool_liquidity_positions_by_timestamp(client(), pool(), at).value().size(), 2u);
    const auto requests = data_service().requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(json_text(requests[0].find("fields")), R"({"timestamp":1704164645})");
    EXPECT_EQ(json_text(requests[1].find("fields")),
              R"({"pool_address":")" + std::string(kPool) + R"(","block_number":77})");

    // Another fraction of the same second is a separate call in the log: .25 shows as 250 and
    // microseconds as 123456. The later call is listed first.
    EXPECT_EQ(
        queries::uniswap_v3_pool_liquidity_positions_by_timestamp(client(), pool(), utc("2024-01-02T03:04:05.123456Z"))
            .value()
            .size(),
        2u);
    const std::string prefix = "uniswap_v3_pool_liquidity_positions_by_timestamp(contract = Asset { address: 0x" +
                               std::string(kPool) + " }, at = 2024-01-02 03:04:05.";
    EXPECT_EQ(call_texts(), (std::vector<std::string>{prefix + "123456 UTC)", prefix + "250 UTC)"}));
}

// An empty block answer ends the query with an error naming the moment; only the lookup request is
// sent.
TEST_F(PositionQueriesTest, ByMomentWithNoBlockBeforeIt) {
    data_service().script("GetLastBlockBeforeTimestamp", R"({"messages": [{"fields": {}}]})");
    const auto result =
        queries::uniswap_v3_pool_liquidity_positions_by_timestamp(client(), pool(), utc("2020-01-01T00:00:00Z"));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message(), "No block found before timestamp 2020-01-01 00:00:00 UTC");
    EXPECT_EQ(data_service().requests().size(), 1u);
}

}  // namespace
}  // namespace ombrelix::data::test
