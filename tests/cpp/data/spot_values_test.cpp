// Spot values of a pool for the data provider against the loopback data service: over an interval as
// columns, at moments, and the block times of an interval.
#include <cmath>

#include <gtest/gtest.h>

#include "data/history_fixture.hpp"
#include "ombrelix/data/py_query/history_queries.hpp"

namespace ombrelix::data::test {
namespace {

const core::EthAddr kPool = core::EthAddr::parse("0x0004cd8474e882278e32e584699090be496f410e").value();  // 18 / 6
// An address with no scripted rates, used to reach the pool-not-found failure.
const core::EthAddr kUnknown = core::EthAddr::parse("0x00000000000000000000000000000000000000aa").value();

// A square-root price of k * 2^96 (rates_answer) is the rate k^2 * 1e12 of this pool.

class SpotValuesTest : public HistoryTest {};

// Square-root prices of 1, 2 and 3 times 2^96 at blocks 100, 150 and 200 become 1e12, 4e12 and
// 9e12, each paired with its block's time.
TEST_F(SpotValuesTest, ColumnsOverAnIntervalThenFromTheCacheFile) {
    data_service().script("GetExchangeRates", rates_answer({{100, 1}, {150, 2}, {200, 3}}));
    script_blocks(100, 101);
    const auto columns =
        py_query_get_spot_values(client(), kPool, core::BlockNumber{100}, core::BlockNumber{200}, std::nullopt).value();
    EXPECT_EQ(columns.times, (std::vector<record::UtcDateTime>{block_time(100), block_time(150), block_time(200)}));
    EXPECT_EQ(columns.values, (std::vector<double>{1e12, 4e12, 9e12}));

    // The second client caches and points at loopback port 1, so its equal columns come from the
    // cache file that the first query wrote.
    const auto cached = py_query_get_spot_values(client(CacheAction::Cache, "http://127.0.0.1:1"), kPool,
                                                 core::BlockNumber{100}, core::BlockNumber{200}, std::nullopt)
                            .value();
    EXPECT_EQ(cached.times, columns.times);
    EXPECT_EQ(cached.values, columns.values);

    // With the scripts reset, an interval with no rows gives empty columns rather than an error.
    data_service().reset();
    const auto none =
        py_query_get_spot_values(client(), kPool, core::BlockNumber{1}, core::BlockNumber{2}, std::nullopt);
    EXPECT_TRUE(none.value().times.empty());
    EXPECT_TRUE(none.value().values.empty());
}

TEST_F(SpotValuesTest, FailuresNameTheirMethod) {
    EXPECT_EQ(py_query_get_spot_values(client(), kUnknown, core::BlockNumber{1}, std::nullopt, std::nullopt)
                  .error()
                  .message(),
              "Error in get_spot_values: Generic error: No data available for the given pool address");
    // The moments' blocks are looked up before the pool.
    data_service().script("GetLastBlockBeforeTimestamp",
                          R"({"messages": [{"fields": {"block": {"number": 100, "timestamp": 1}}}]})");
    data_service().script("GetFirstBlockAfterTimestamp",
                          R"({"messages": [{"fields": {"block": {"number": 200, "timestamp": 2}}}]})");
    // Both moment lookups are scripted, so the call gets past them and fails on the pool.
    EXPECT_EQ(
        py_query_get_spot_values_at_timestamps(client(), kUnknown, {record::UtcDateTime{kT0, 0}}).error().message(),
        "Error in get_spot_values_at_timestamps: Generic error: No data available for the given pool address");
    // An empty endpoint with CacheAction::Cache reports the missing gRPC configuration.
    EXPECT_EQ(py_query_get_timestamps_from_interval(client(CacheAction::Cache, ""), block_time(1), block_time(2))
                  .error()
                  .message(),
              "Error in get_timestamps_from_interval: Generic error: gRPC configuration missing");
}

TEST_F(SpotValuesTest, BlockTimesOfAnInterval) {
    data_service().script("GetBlocksByTimestamp", R"({"messages": [{"fields": {"number": 5, "timestamp": 60}}, )"
                                                  R"({"fields": {"number": 6, "timestamp": 72}}]})");
    // The times are the listed blocks' timestamps, in whole seconds with zero nanoseconds.
    EXPECT_EQ(py_query_get_timestamps_from_interval(client(), {60, 0}, {80, 0}).value(),
              (std::vector<record::UtcDateTime>{{60, 0}, {72, 0}}));
}

TEST_F(SpotValuesTest, AtMomentsFromOneQuery) {
    EXPECT_TRUE(py_query_get_spot_values_at_timestamps(client(), kPool, {}).value().empty());
    EXPECT_TRUE(requests().empty()) << "no moments, no query";

    data_service().script("GetLastBlockBeforeTimestamp",
                          R"({"messages": [{"fields": {"block": {"number": 100, "timestamp": 1}}}]})");
    data_service().script("GetFirstBlockAfterTimestamp",
                          R"({"messages": [{"fields": {"block": {"number": 200, "timestamp": 2}}}]})");
    // Out of time order, two rows at block 150.
    data_service().script("GetExchangeRates", rates_answer({{150, 2}, {100, 1}, {150, 3}}));
    script_blocks(100, 101);
    // Each moment takes the rate of the last row at or before it. Rows are ordered by block, and
    // of two rows at one block the later one listed wins. So block_time(120) falls back to block
    // 100 (1e12), while both block 150 moments and kT0 + 99'999 take 3² × 1e12 = 9e12.
    const std::vector<record::UtcDateTime> moments{
        {kT0, 0}, block_time(150), block_time(120), {kT0 + 99'999, 0}, block_time(150)};
    EXPECT_EQ(py_query_get_spot_values_at_timestamps(client(), kPool, moments).value(),
              (std::vector<double>{1e12, 9e12, 1e12, 9e12, 9e12}));
    const auto sent = requests();
    ASSERT_GE(sent.size(), 2u);
    // The range runs from the block before the earliest moment to the first block after the latest
    // moment plus 100.
    EXPECT_EQ(sent[0], R"(GetLastBlockBeforeTimestamp {"timestamp":)" + std::to_string(kT0) + "}");
    EXPECT_EQ(sent[1], R"(GetFirstBlockAfterTimestamp {"timestamp":)" + std::to_string(kT0 + 99'999 + 100) + "}");

    data_service().script("GetExchangeRates", R"({"messages": []})");
    // With no rate rows, a moment gets NaN instead of failing.
    const auto nan = py_query_get_spot_values_at_timestamps(client(CacheAction::Write), kPool, {{kT0, 0}}).value();
    ASSERT_EQ(nan.size(), 1u);
    EXPECT_TRUE(std::isnan(nan[0]));
}

}  // namespace
}  // namespace ombrelix::data::test
