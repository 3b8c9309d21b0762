// Exchange rates from square-root prices, the spot oracle's per-block series, the rate in force at given
// moments, and the exchange-rate query against the loopback data service.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "data/history_fixture.hpp"
#include "ombrelix/data/exchange_rate_points.hpp"
#include "ombrelix/data/queries/uniswap_v3_pool_exchange_rate.hpp"

namespace ombrelix::data {
namespace {

using Bytes = std::vector<std::uint8_t>;
// The fixed-point scale of the square-root price. Dividing the raw value by 2^96 gives the
// square-root price, so a raw value of exactly 2^96 means a square root of 1.
constexpr double kScale = 0x1p96;

// Big-endian unsigned bytes: head followed by zeros zero bytes, so price_bytes(1, 12) is 256^12 =
// 2^96.
Bytes price_bytes(std::uint8_t head, std::size_t zeros) {
    Bytes out(1 + zeros, 0);
    out[0] = head;
    return out;
}

TEST(ExchangeRate, FromSquareRootPriceBytes) {
    // The rate is (raw / scale)^2 times the decimal factor, so (2^96 / 2^96)^2 · 1e12 = 1e12.
    EXPECT_EQ(sqrt_price_bytes_to_exchange_rate(price_bytes(1, 12), kScale, 1e12), 1e12);  // 2^96, 18 / 6
    EXPECT_EQ(sqrt_price_bytes_to_exchange_rate(price_bytes(1, 12), kScale, std::pow(10.0, -12)), 1e-12);
    // Doubling the raw value to 2 · 2^96 quadruples the rate to 4e12.
    EXPECT_EQ(sqrt_price_bytes_to_exchange_rate(price_bytes(2, 12), kScale, 1e12), 4e12);
    // An empty byte list reads as zero.
    EXPECT_EQ(sqrt_price_bytes_to_exchange_rate({}, kScale, 1e12), 0.0);
    // 129 bytes of 0xff hold a value beyond the double range, so the rate overflows to infinity.
    EXPECT_EQ(sqrt_price_bytes_to_exchange_rate(Bytes(129, 0xff), 1.0, 1.0), std::numeric_limits<double>::infinity());
}

TEST(ExchangeRate, BigIntegersRoundToTheNearestDoubleTiesToEven) {
    // With scale and factor both 1 the rate is the value squared, so its square root gives back
    // the value as converted to a double.
    const auto as_double = [](const Bytes& bytes) {
        return std::sqrt(sqrt_price_bytes_to_exchange_rate(bytes, 1.0, 1.0));
    };
    // 2^64 + 2^11 lies halfway between 2^64 and the next double, 2^64 + 2^12.
    EXPECT_EQ(as_double({1, 0, 0, 0, 0, 0, 0, 0x08, 0x00}), 0x1p64);
    // Any set bit below the halfway point breaks the tie upwards.
    EXPECT_EQ(as_double({1, 0, 0, 0, 0, 0, 0, 0x08, 0x01}), 0x1p64 + 0x1p12);
    EXPECT_EQ(as_double({1, 0, 0, 0, 0, 0, 0, 0x18, 0x00}), 0x1p64 + 0x1p13);  // odd below: up to even
    // A bit set far below the 64 leading bits still breaks the tie upwards.
    Bytes long_tie{1, 0, 0, 0, 0, 0, 0, 0x08, 0x00, 0, 0, 0, 0, 0, 0, 0, 0};
    // Eight more zero bytes move the tie to 2^128 + 2^75, halfway to the next double 2^128 + 2^76,
    // so it rounds down to the even 2^128.
    EXPECT_EQ(as_double(long_tie), 0x1p128);
    long_tie.back() = 1;
    EXPECT_EQ(as_double(long_tie), 0x1p128 + 0x1p76);
    EXPECT_EQ(as_double({0, 0, 0, 5}), 5.0);  // leading zero bytes
}

// Test rows need only a block, whole seconds and a rate.
UniswapV3PoolExchangeRateRowData row(std::uint64_t block, std::int64_t seconds, double rate) {
    return {record::UtcDateTime{seconds, 0}, block, rate};
}

TEST(ExchangeRate, PointsTakeTheFirstRowOfEachBlockInBlockOrder) {
    // A repeated block keeps its first row: block 7 keeps rate 1.0 at second 1 and block 5 keeps
    // rate 2.0 at second 2. The result is sorted by block.
    const auto points = exchange_rate_points({row(7, 1, 1.0), row(5, 2, 2.0), row(7, 3, 3.0), row(5, 4, 4.0)});
    EXPECT_EQ(points, (std::vector<ExchangeRatePoint>{{5, {2, 0}, 2.0}, {7, {1, 0}, 1.0}}));
    EXPECT_TRUE(exchange_rate_points({}).empty());
}

TEST(ExchangeRate, RatesAtInstants) {
    const std::vector<UniswapV3PoolExchangeRateRowData> rows{row(1, 10, 1.0), row(2, 20, 2.0), row(3, 20, 3.0),
                                                             row(4, 30, 4.0)};
    // Each instant takes the rate of the last row at or before it. Instant 5, earlier than every
    // row, still gets the first rate 1.0. At 20 the later of the two equal-time rows, 3.0, wins.
    // Instants need not be ordered.
    const std::vector<record::UtcDateTime> instants{{5, 0}, {10, 0}, {19, 0}, {20, 0}, {25, 0}, {99, 0}, {5, 0}};
    const std::vector<double> expected{1.0, 1.0, 1.0, 3.0, 3.0, 4.0, 1.0};
    EXPECT_EQ(rates_at_instants(rows, instants), expected);
    // Rows out of time order answer as if ordered, equal times keeping their row order.
    const std::vector<UniswapV3PoolExchangeRateRowData> shuffled{rows[3], rows[1], rows[0], rows[2]};
    EXPECT_EQ(rates_at_instants(shuffled, instants), expected);

    // With no rows, each instant gets NaN, so there is still one output per instant.
    const auto none = rates_at_instants({}, instants);
    ASSERT_EQ(none.size(), instants.size());
    EXPECT_TRUE(std::isnan(none[0]));
    EXPECT_TRUE(rates_at_instants(rows, {}).empty());
}

// The query against the loopback data service.

constexpr const char* kUsdcWeth = "0x88e6a0c2ddd26feeb64f039a2c41296fcb3f5640";  // 6 / 18 decimals
constexpr const char* kZeroUsdc = "0x0004cd8474e882278e32e584699090be496f410e";  // 18 / 6 decimals
// Hex text of 1 followed by 24 zero digits, i.e. 16^24 = 2^96.
const std::string kPriceOne = "01" + std::string(24, '0');                       // 2^96

// `count` rates from block `first` on, one per block, at the price 2^96.
std::string rates(std::uint64_t first, int count, const std::string& price = kPriceOne) {
    // The scripted stream sends one message count times, its block number rising by 1 each time.
    return R"({"messages": [{"fields": {"block_number": )" + std::to_string(first) + R"(, "sqrt_price_x96": ")" +
           price + R"("}, "repeat": )" + std::to_string(count) + R"(, "step": {"block_number": 1}}]})";
}

class ExchangeRateQueryTest : public test::HistoryTest {
protected:
    Result<OptionalExchangeRateList, Error> rates_of(const char* pool, const core::BlockNumberOrTimestamp& begin,
                                                     const std::optional<core::BlockNumberOrTimestamp>& end,
                                                     std::optional<std::uint32_t> limit = std::nullopt,
                                                     std::optional<std::uint32_t> offset = std::nullopt,
                                                     CacheAction action = CacheAction::Cache) {
        // Runs the exchange-rate query for the test asset with a client using the chosen cache
        // action. Limit and offset default to absent.
        return queries::uniswap_v3_pool_exchange_rate(client(action), test::asset(pool), begin, end, limit, offset);
    }
};

TEST_F(ExchangeRateQueryTest, RatesInWholeUnitsAtTheirBlocksTimes) {
    // Three messages arrive out of block order, and the last one carries no price.
    test::data_service().script(
        "GetExchangeRates", R"({"messages": [{"fields": {"block_number": 7, "sqrt_price_x96": ")" + kPriceOne +
                                R"("}}, {"fields": {"block_number": 5, "sqrt_price_x96": "02)" + std::string(24, '0') +
                                R"("}}, {"fields": {"block_number": 6}}]})");
    script_blocks(5, 3);
    const auto rows = *rates_of(kZeroUsdc, core::BlockNumber{5}, core::BlockNumber{7}).value();
    // Rows keep stream order rather than block order, and the message without a price gives rate
    // 0. For this pool, 2^96 gives 1e12 and 2 · 2^96 gives 4e12.
    EXPECT_EQ(rows,
              (std::vector<UniswapV3PoolExchangeRateRowData>{
                  {test::block_time(7), 7, 1e12}, {test::block_time(5), 5, 4e12}, {test::block_time(6), 6, 0.0}}));
    // The pool address is sent as lowercase hex without 0x. The blocks for the requested range are
    // then fetched to give the rows their times.
    EXPECT_EQ(
        requests().at(0),
        R"(GetExchangeRates {"pool_address":"0004cd8474e882278e32e584699090be496f410e","start_block":5,"end_block":7})");
    EXPECT_EQ(requests().at(1), R"(GetBlocksByNumber {"start_block":5,"end_block":7})");

    test::data_service().script("GetExchangeRates", rates(9, 1));
    script_blocks(9, 1);
    // The other pool turns the same price into 1e-12.
    EXPECT_EQ(rates_of(kUsdcWeth, core::BlockNumber{9}, std::nullopt).value()->at(0).exchange_rate, 1e-12);
    EXPECT_EQ(requests().back(), R"(GetBlocksByNumber {"start_block":9,"end_block":9})");
}

TEST_F(ExchangeRateQueryTest, OffsetThenLimitOverTheWholeStream) {
    test::data_service().script("GetExchangeRates", rates(1, 10));
    script_blocks(1, 10);
    // With limit 3 and offset 2 over blocks 1 to 10, blocks 1 and 2 are skipped and blocks 3, 4
    // and 5 are kept.
    const auto window = *rates_of(kUsdcWeth, core::BlockNumber{1}, std::nullopt, 3, 2).value();
    ASSERT_EQ(window.size(), 3u);
    EXPECT_EQ(window[0].block_number, 3u);
    EXPECT_EQ(window[2].block_number, 5u);
    // An absent end sends no field 3; the blocks fetched are those of the rows kept.
    EXPECT_EQ(requests(),
              (std::vector<std::string>{
                  R"(GetExchangeRates {"pool_address":"88e6a0c2ddd26feeb64f039a2c41296fcb3f5640","start_block":1})",
                  R"(GetBlocksByNumber {"start_block":3,"end_block":5})"}));
    // A zero limit, or an offset past all ten rows, yields an empty list rather than failing.
    EXPECT_TRUE(rates_of(kUsdcWeth, core::BlockNumber{1}, std::nullopt, 0).value()->empty());
    EXPECT_TRUE(rates_of(kUsdcWeth, core::BlockNumber{1}, std::nullopt, std::nullopt, 10).value()->empty());
    const std::string prefix = "uniswap_v3_pool_exchange_rate(contract = Asset { address: " + std::string(kUsdcWeth) +
                               " }, begin = BlockNumber(1), end = None, limit = ";
    // Each call is logged with its arguments in Option form, with absent ones as None.
    EXPECT_EQ(call_texts(),
              (std::vector<std::string>{prefix + "None, offset = Some(10))", prefix + "Some(0), offset = None)",
                                        prefix + "Some(3), offset = Some(2))"}));
}

TEST_F(ExchangeRateQueryTest, MomentBoundsLookTheirBlocksUpFirst) {
    test::data_service().script("GetLastBlockBeforeTimestamp",
                                R"({"messages": [{"fields": {"block": {"number": 100, "timestamp": 1}}}]})");
    test::data_service().script("GetFirstBlockAfterTimestamp",
                                R"({"messages": [{"fields": {"block": {"number": 200, "timestamp": 2}}}]})");
    // One moment serves as both bounds. Requests carry it as whole Unix seconds, dropping the .25.
    const auto begin = core::BlockNumberOrTimestamp{test::utc("2024-01-02T03:04:05.25Z")};
    const auto unknown = "0x00000000000000000000000000000000000000aa";
    // Both bounds are turned into blocks before the query answers that the unknown pool has none.
    EXPECT_FALSE(rates_of(unknown, begin, begin).value().has_value()) << "no pool, after both lookups";
    EXPECT_EQ(requests(), (std::vector<std::string>{R"(GetLastBlockBeforeTimestamp {"timestamp":1704164645})",
                                                    R"(GetFirstBlockAfterTimestamp {"timestamp":1704164645})"}));
    EXPECT_EQ(call_texts().at(0),
              "uniswap_v3_pool_exchange_rate(contract = Asset { address: " + std::string(unknown) +
                  " }, begin = Timestamp(2024-01-02T03:04:05.250Z), end = Some(Timestamp(2024-01-02T03:04:05.250Z)), "
                  "limit = None, offset = None)");
    test::data_service().reset();
    EXPECT_FALSE(rates_of(unknown, begin, begin).value().has_value()) << "the file answers: no pool";
    // No request reaches the service, so the no-pool answer came from the cache.
    EXPECT_TRUE(requests().empty());

    // A lookup reply without a block fails the query on the begin bound, before the end bound is
    // looked up.
    test::data_service().script("GetLastBlockBeforeTimestamp", R"({"messages": [{"fields": {}}]})");
    EXPECT_EQ(rates_of(kUsdcWeth, test::utc("2021-01-01T00:00:00Z"), begin).error().message(),
              "No block found for timestamp 1609459200");
    EXPECT_EQ(requests().size(), 1u) << "no end lookup";
}

TEST_F(ExchangeRateQueryTest, RefusalsAndStreamFailures) {
    // Block numbers must fit in 32 bits, and both bounds are checked before any request is sent.
    EXPECT_EQ(rates_of(kUsdcWeth, core::BlockNumber{4294967296}, std::nullopt).error().message(),
              "Block number 4294967296 does not fit in 32 bits");
    EXPECT_EQ(rates_of(kUsdcWeth, core::BlockNumber{1}, core::BlockNumber{4294967296}).error().message(),
              "Block number 4294967296 does not fit in 32 bits");
    EXPECT_TRUE(requests().empty());

    // The stream sends one row, then ends with status 14. The query fails with the status text
    // instead of returning the partial row.
    test::data_service().script(
        "GetExchangeRates",
        R"({"messages": [{"fields": {"block_number": 7}}], "status": {"code": 14, "message": "gone"}})");
    EXPECT_EQ(rates_of(kUsdcWeth, core::BlockNumber{1}, std::nullopt).error().message(),
              "stream error: status: 'The service is currently unavailable', self: \"gone\"");
    // Only the call log is written, so a failed stream leaves no cached answer.
    EXPECT_EQ(files(), std::vector<std::string>{"calls.log"});
}

TEST_F(ExchangeRateQueryTest, NoPoolIsStoredAsNullInJson) {
    // A client with the JSON cache format, so the stored answer can be read as text.
    const auto c = client(CacheAction::Cache, test::data_service().url(), CacheFormat::JSON);
    EXPECT_FALSE(queries::uniswap_v3_pool_exchange_rate(c, test::asset("0x00000000000000000000000000000000000000aa"),
                                                        core::BlockNumber{1}, std::nullopt, std::nullopt, std::nullopt)
                     .value()
                     .has_value());
    std::vector<std::string> names = files();
    // Dropping the call log leaves the single cached answer file.
    names.erase(std::remove(names.begin(), names.end(), "calls.log"), names.end());
    ASSERT_EQ(names.size(), 1u);
    // The body follows the three header lines.
    const std::string file = test::read_file(path(names[0]));
    std::size_t body = 0;
    // Each search starts just after the previous line feed, so after three rounds body indexes the
    // first byte after the header.
    for (int line = 0; line < 3; ++line) body = file.find('\n', body) + 1;
    EXPECT_EQ(file.substr(body), "null");
}

}  // namespace
}  // namespace ombrelix::data
