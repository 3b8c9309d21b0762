/*
 * Tests the two pool queries, uniswap_v3_pool_info and uniswap_v3_token_pair_pools, and the choice
 * pool_with_most_value_locked makes among pair rows. The answers checked here are the shipped pool
 * table's, and each query call writes one cache file whose first line is the call's text, so tests
 * count files and read that line to see what was stored. A client built without the "grpc" entry
 * shows where an answer came from: it is refused with "gRPC configuration missing" unless a cache
 * file already holds the answer.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cache/cache_fixture.hpp"
#include "ombrelix/data/address_parse_error.hpp"
#include "ombrelix/data/queries/pool_with_most_value_locked.hpp"
#include "ombrelix/data/queries/uniswap_v3_pool_info.hpp"
#include "ombrelix/data/queries/uniswap_v3_token_pair_pools.hpp"
#include "ombrelix/data/tables/pools_table.hpp"

namespace ombrelix::data::test {
namespace {

constexpr const char* kUsdcWeth = "0x88e6a0c2ddd26feeb64f039a2c41296fcb3f5640";
// The call text that heads this pool's cache file; the address appears in lower case whatever case
// the caller used.
constexpr const char* kUsdcWethCall =
    "uniswap_v3_pool_info(contract = Asset { address: 0x88e6a0c2ddd26feeb64f039a2c41296fcb3f5640 })";

// Fails the test through value() if the text does not parse, so each helper call doubles as a
// parse check.
simulator::Asset asset(std::string_view text) { return {parse_hex_address(text).value()}; }

class PoolInfoQueryTest : public CacheTest {
protected:
    // Every client of one test shares dir_, so a later client reads the files an earlier one
    // wrote; `format` picks JSON or MessagePack files.
    DalvorinClient client(CacheFormat format = CacheFormat::MessagePack, bool with_grpc = true) const {
        CacheSettings settings;
        settings.cache_dir = dir_.string();
        settings.format = format;
        DataSource source;
        // The endpoint URL itself is not what these tests rely on: they rely on whether the "grpc"
        // entry is present, which decides between an answer and the refusal.
        if (with_grpc) source.grpc = EndpointDescriptor{"http://127.0.0.1:1", std::nullopt, false};
        return DalvorinClient(settings, std::make_shared<const DataSource>(source));
    }
    // Expects exactly one cache file and returns its text, or "" when there is none, so the substr
    // calls that follow still have a string to work on after the EXPECT has failed.
    std::string only_file() const {
        const auto names = files();
        EXPECT_EQ(names.size(), 1u);
        return names.empty() ? "" : read_file(path(names.front()));
    }
};

TEST_F(PoolInfoQueryTest, ATablePoolGivesEveryFieldAndOneFileForEitherCase) {
    const auto info = queries::uniswap_v3_pool_info(client(), asset(kUsdcWeth)).value();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->token0, parse_hex_address("0xa0b86991c6218b36c1d19d4a2e9eb0ce3606eb48").value());
    EXPECT_EQ(info->token1, parse_hex_address("0xc02aaa39b223fe8d0a0e5c4f27ead9083c756cc2").value());
    EXPECT_EQ(info->token0_symbol, "USDC");
    EXPECT_EQ(info->token1_symbol, "WETH");
    EXPECT_EQ(info->token0_decimals, 6);
    EXPECT_EQ(info->token1_decimals, 18);
    EXPECT_EQ(info->fee_tier, 500u);
    EXPECT_EQ(info->tick_spacing, 10);
    EXPECT_EQ(info->created_at_block, core::BlockNumber{12376729});
    EXPECT_EQ(info->created_at_timestamp, utc("2021-05-05T21:42:11Z"));

    // The first line is the call text and the line after it starts with "count=0,".
    const std::string file = only_file();
    EXPECT_EQ(file.substr(0, file.find('\n')), kUsdcWethCall);
    EXPECT_EQ(file.substr(file.find('\n') + 1, 8), "count=0,");

    // Upper-case digits: the same call text, so the same file answers (even with no "grpc" table).
    const auto again = queries::uniswap_v3_pool_info(client(CacheFormat::MessagePack, false),
                                                     asset("0x88E6A0C2DDD26FEEB64F039A2C41296FCB3F5640"));
    // The upper-case address parses to the same bytes and so to the same call text; the client
    // without "grpc" is answered from the first call's file instead of being refused, and no
    // second file appears.
    EXPECT_EQ(again.value(), info);
    EXPECT_EQ(files().size(), 1u);
}

TEST_F(PoolInfoQueryTest, AnUnknownPoolIsAnEmptyAnswerStoredAndReadBack) {
    for (const auto format : {CacheFormat::JSON, CacheFormat::MessagePack}) {
        // Clearing the folder before each format lets only_file see just that format's file.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directory(dir_);
        // A default Asset is not in the table: the answer is an empty optional, not an error, and
        // it is still written to a file.
        EXPECT_EQ(queries::uniswap_v3_pool_info(client(format), simulator::Asset{}).value(), std::nullopt);
        const std::string file = only_file();
        // The payload follows the last "__\n": the empty answer is stored as JSON null or as the
        // MessagePack nil byte 0xc0.
        EXPECT_EQ(file.substr(file.rfind("__\n") + 3), format == CacheFormat::JSON ? "null" : "\xc0");
        // The file answers: without the "grpc" table the lookup itself would be refused.
        EXPECT_EQ(queries::uniswap_v3_pool_info(client(format, false), simulator::Asset{}).value(), std::nullopt);
    }
}

// A refused lookup leaves no file, so failures are not cached and a later client with the entry
// asks again.
TEST_F(PoolInfoQueryTest, NoGrpcTableIsRefusedAndNothingIsCached) {
    const auto result = queries::uniswap_v3_pool_info(client(CacheFormat::MessagePack, false), asset(kUsdcWeth));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message(), "gRPC configuration missing");
    EXPECT_TRUE(files().empty());
}

// Rows that differ only in what the choice reads.
UniswapV3TokenPairPoolsRowData row(double tvl, std::uint32_t fee_tier = 3000, std::uint8_t address_byte = 0) {
    UniswapV3TokenPairPoolsRowData out;
    out.total_value_locked_usd = tvl;
    out.fee_tier = fee_tier;
    // All 20 bytes take address_byte, so addresses compare by that one byte; byte 4 gives the
    // address made of twenty 0x04 bytes that the warning below names.
    out.pool_address.bytes.fill(address_byte);
    return out;
}

// Empty when pool_with_most_value_locked chooses nothing (an empty list), else the chosen row's
// TVL.
std::optional<double> chosen_tvl(std::vector<UniswapV3TokenPairPoolsRowData> rows) {
    const auto chosen = pool_with_most_value_locked(std::move(rows), "A/B");
    if (!chosen) return std::nullopt;
    return chosen->total_value_locked_usd;
}

// Trace: TVLs 5, 9, 9, 1 tag their rows with fee tiers 1 to 4; the two 9s tie and the later row
// (tier 3) wins.
TEST(PoolWithMostValueLocked, TheLastOfTheLargestKnownValuesWins) {
    const auto chosen = pool_with_most_value_locked({row(5, 1), row(9, 2), row(9, 3), row(1, 4)}, "A/B");
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->fee_tier, 3u);  // the third row

    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(chosen_tvl({}), std::nullopt);
    // NaN rows are skipped rather than compared, so among NaN, 3, NaN, 2, NaN the 3 wins; a single
    // known value wins even when negative (-7), and infinity counts as known and largest.
    EXPECT_EQ(chosen_tvl({row(kNaN), row(3), row(kNaN), row(2), row(kNaN)}), 3.0);
    EXPECT_EQ(chosen_tvl({row(kNaN), row(-7)}), -7.0);
    EXPECT_EQ(chosen_tvl({row(kNaN), row(kInf)}), kInf);
    // Either order of -0.0 and 0.0 must give +0.0, so the last-wins rule alone does not settle a
    // tie of zeros.
    for (const auto& rows : {std::vector{row(-0.0), row(0.0)}, std::vector{row(0.0), row(-0.0)}}) {
        const auto zero = chosen_tvl(rows);
        ASSERT_TRUE(zero);
        EXPECT_FALSE(std::signbit(*zero));
    }
}

// All TVLs unknown: of tiers 10000, 100, 3000, 500 and 500 the tier 500 wins, and of its two rows
// the one with address byte 4 beats byte 9.
TEST(PoolWithMostValueLocked, WithNoKnownValueTheFeeTierThenTheLowerAddressDecidesWithAWarning) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    // Draining the capture first makes the count below see only this call's lines.
    LogCapture::instance().take();
    const auto by_tier = pool_with_most_value_locked(
        {row(kNaN, 10000, 1), row(kNaN, 100, 2), row(kNaN, 3000, 3), row(kNaN, 500, 9), row(kNaN, 500, 4)},
        "WETH/USDC");
    ASSERT_TRUE(by_tier);
    EXPECT_EQ(by_tier->fee_tier, 500u);
    EXPECT_EQ(by_tier->pool_address.bytes[0], 4);
    const auto lines = LogCapture::instance().take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, log::Level::Warn);
    EXPECT_EQ(lines[0].target, "data::pool_choice");
    EXPECT_EQ(lines[0].message,
              "No TVL known for the pools of WETH/USDC; chose 0x0404040404040404040404040404040404040404 by fee tier");

    // More tier orderings: 3000 beats 100, 10000 beats the unlisted tier 7, and equal tiers fall
    // to the lower address.
    EXPECT_EQ(pool_with_most_value_locked({row(kNaN, 3000, 1), row(kNaN, 100, 2)}, "A/B")->fee_tier, 3000u);
    EXPECT_EQ(pool_with_most_value_locked({row(kNaN, 7, 1), row(kNaN, 10000, 2)}, "A/B")->fee_tier, 10000u);
    EXPECT_EQ(pool_with_most_value_locked({row(kNaN, 7, 2), row(kNaN, 7, 1)}, "A/B")->pool_address.bytes[0], 1);
}

TokenDescriptor token(std::string_view text) { return TokenDescriptor::parse(text).value(); }

// Pool addresses in lower-case hex, in the rows' order, so two lists compare order and content at
// once.
std::vector<std::string> addresses(const TokenPairPoolsList& rows) {
    std::vector<std::string> out;
    for (const auto& row : rows) out.push_back(row.pool_address.lower_hex());
    return out;
}

TEST_F(PoolInfoQueryTest, APairListsItsPoolsInOneOrderWhicheverTokenComesFirst) {
    const auto weth_usdc = queries::uniswap_v3_token_pair_pools(client(), token("WETH"), token("USDC")).value();
    const auto usdc_weth = queries::uniswap_v3_token_pair_pools(client(), token("USDC"), token("WETH")).value();
    // Same rows in the same order whichever token is named first.
    EXPECT_EQ(addresses(weth_usdc), addresses(usdc_weth));
    auto sorted = addresses(weth_usdc);
    // Sorted only to compare the set; the order itself was checked just above.
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::string>{"0x7bea39867e4169dbe237d55c8242a8f2fcdcc387", std::string(kUsdcWeth),
                                                "0x8ad599c3a0ff1de082011efddc58f1908eb6e6d8",
                                                "0xe0554a476a092703abdb3ef35c80e0d76d32939f"}));
    // The table gives no volume or fees, so both are 0.0, and every row of one answer carries the
    // same evaluated_at.
    for (const auto& row : weth_usdc) {
        EXPECT_EQ(row.volume_usd, 0.0);
        EXPECT_EQ(row.fees_usd, 0.0);
        EXPECT_EQ(row.evaluated_at, weth_usdc.front().evaluated_at);
    }
    // Swapping the tokens changes the call text, so the two calls store two files even though
    // their rows match.
    EXPECT_EQ(files().size(), 2u);  // two calls, two files
    // An upper-case token address resolves to the same token as the symbol USDC and lists the same
    // pools.
    const auto by_address = queries::uniswap_v3_token_pair_pools(
        client(), token("0xA0B86991C6218B36C1D19D4A2E9EB0CE3606EB48"), token("WETH"));
    EXPECT_EQ(addresses(by_address.value()), addresses(usdc_weth));

    // The shipped table knows no TVL: the choice falls back to the fee tier, and says so.
    LogCapture::instance().take();
    // Every shipped TVL is NaN, so the fee-tier fallback decides; it picks the tier-500 pool and
    // logs exactly one warning.
    const auto chosen = pool_with_most_value_locked(usdc_weth, "USDC/WETH");
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->pool_address.lower_hex(), kUsdcWeth);
    EXPECT_EQ(chosen->fee_tier, 500u);
    EXPECT_EQ(messages(log::Level::Warn), std::vector<std::string>{"No TVL known for the pools of USDC/WETH; chose " +
                                                                   std::string(kUsdcWeth) + " by fee tier"});
}

TEST_F(PoolInfoQueryTest, OneTokenListsEveryPoolHoldingItOnEitherSide) {
    const auto weth = parse_hex_address("0xc02aaa39b223fe8d0a0e5c4f27ead9083c756cc2").value();
    std::size_t holding = 0;
    // Counts the table's pools with WETH on either side; the bool adds 0 or 1.
    for (const auto& [address, pool] : *uniswap_v3_pool_table().value())
        holding += pool.token0 == weth || pool.token1 == weth;
    // With no second token the query lists every pool holding WETH, as many rows as counted above.
    const auto rows = queries::uniswap_v3_token_pair_pools(client(), token("WETH"), std::nullopt).value();
    EXPECT_EQ(rows.size(), holding);
    EXPECT_TRUE(std::all_of(rows.begin(), rows.end(),
                            [&](const auto& row) { return row.token0_address == weth || row.token1_address == weth; }));

    // No call with WETH and USDC has been stored in this test's folder, so the client without
    // "grpc" is refused.
    const auto missing =
        queries::uniswap_v3_token_pair_pools(client(CacheFormat::MessagePack, false), token("WETH"), token("USDC"));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().message(), "gRPC configuration missing");
}

TEST_F(PoolInfoQueryTest, TheCallTextsOfThePairQuery) {
    (void)queries::uniswap_v3_token_pair_pools(client(), token("WETH"), std::nullopt);
    (void)queries::uniswap_v3_token_pair_pools(client(), token("WETH"), token("USDC"));
    std::vector<std::string> calls;
    for (const auto& name : files()) {
        const std::string file = read_file(path(name));
        calls.push_back(file.substr(0, file.find('\n')));
    }
    // Sorted so the check does not depend on the order files() lists them; a missing second token
    // is written None and a given one Some(...).
    std::sort(calls.begin(), calls.end());
    EXPECT_EQ(calls, (std::vector<std::string>{"uniswap_v3_token_pair_pools(token0 = WETH, token1 = None)",
                                               "uniswap_v3_token_pair_pools(token0 = WETH, token1 = Some(USDC))"}));
}

}  // namespace
}  // namespace ombrelix::data::test
