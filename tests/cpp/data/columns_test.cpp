/*
 * Checks that each row-data column builder's from_rows turns a list of row structs into parallel
 * per-field vectors, one entry per row in input order. Addresses become lowercase 0x-prefixed hex
 * text in the token and pool tables but stay EthAddr values in the call and position tables.
 * Missing names become empty strings. Times become whole Unix seconds in most tables but UTC text
 * in the token-pair table, and fee tiers become exact decimals.
 */
#include <gtest/gtest.h>

#include "ombrelix/data/columns/all_token_columns.hpp"
#include "ombrelix/data/columns/block_info_columns.hpp"
#include "ombrelix/data/columns/column_values.hpp"
#include "ombrelix/data/columns/uniswap_v3_pool_calls_row_data_columns.hpp"
#include "ombrelix/data/columns/uniswap_v3_pool_exchange_rate_row_data_columns.hpp"
#include "ombrelix/data/columns/uniswap_v3_pool_liquidity_positions_row_data_columns.hpp"
#include "ombrelix/data/columns/uniswap_v3_token_pair_pools_row_data_columns.hpp"

namespace ombrelix::data {
namespace {

// Builds an address whose bytes all equal byte, so its hex text is that byte's two digits
// repeated, e.g. address_of(1) gives 0x0101…01.
core::EthAddr address_of(std::uint8_t byte) {
    core::EthAddr a;
    a.bytes.fill(byte);
    return a;
}

TEST(Columns, TokensTakeTextAddressesAndEmptyTextsForMissingNames) {
    // The second row checks two things: a nullopt name and symbol each become an empty string, and
    // decimals 255, the uint8 maximum, pass through unchanged.
    const auto c = AllTokenColumns::from_rows({{address_of(0xab), "Wrapped Ether", "WETH", 18, true},
                                               {address_of(1), std::nullopt, std::nullopt, 255, false}});
    // The expected text is 0x plus "ab" twenty times, one lowercase pair per address byte.
    std::string weth_like = "0x";
    for (int i = 0; i < 20; ++i) weth_like += "ab";
    EXPECT_EQ(c.address[0], weth_like);
    EXPECT_EQ(c.address[1], "0x0101010101010101010101010101010101010101");
    EXPECT_EQ(c.name, (std::vector<std::string>{"Wrapped Ether", ""}));
    EXPECT_EQ(c.symbol, (std::vector<std::string>{"WETH", ""}));
    EXPECT_EQ(c.decimals, (std::vector<std::uint8_t>{18, 255}));
    EXPECT_EQ(c.verified, (std::vector<bool>{true, false}));
}

TEST(Columns, TimesBecomeWholeUnixSecondsTowardsThePast) {
    // Each row is a block number and a (seconds, nanoseconds) time. Nanoseconds never round up, so
    // {-1, 500000000} stays -1 rather than 0 and {59, 1000000000} stays 59.
    const auto c = BlockInfoColumns::from_rows(
        {{100, {0, 900'000'000}}, {101, {-1, 500'000'000}}, {102, {1'200, 0}}, {103, {59, 1'000'000'000}}});
    EXPECT_EQ(c.number, (std::vector<std::uint64_t>{100, 101, 102, 103}));
    EXPECT_EQ(c.timestamp, (std::vector<std::int64_t>{0, -1, 1'200, 59}));  // a leap second stays in its second
    // An empty row list gives empty columns rather than failing.
    EXPECT_TRUE(BlockInfoColumns::from_rows({}).number.empty());
}

TEST(Columns, FeeTiersAreExactFractionsWithoutTrailingZeros) {
    // Fees are in millionths, so 3000 / 1000000 = 0.003. The uint32 maximum 4294967295 gives
    // exactly 4294.967295. No trailing zeros are printed, and 0 prints as plain 0.
    for (auto [fee, text] : std::vector<std::pair<std::uint32_t, std::string>>{{3000, "0.003"},
                                                                               {500, "0.0005"},
                                                                               {100, "0.0001"},
                                                                               {10000, "0.01"},
                                                                               {0, "0"},
                                                                               {1'000'000, "1"},
                                                                               {4294967295u, "4294.967295"}}) {
        EXPECT_EQ(fee_tier_decimal(fee).to_string(), text) << fee;
    }
}

TEST(Columns, PoolCallsKeepSendersAsAddressesAndArgumentsInOrder) {
    // The arguments map holds its entries in b-then-a order, and b is 2^63, one above the int64
    // range. Comparing data as a whole checks that both the order and the unsigned value are
    // carried as given.
    record::Value data = record::Value::map();
    data.push_entry(record::Value::str("b"), record::Value::u64(9223372036854775808u));
    data.push_entry(record::Value::str("a"), record::Value::i64(-1));
    const auto c =
        UniswapV3PoolCallsRowDataColumns::from_rows({{{12, 250'000'000}, 7, 3, "Swap", address_of(2), data}});
    EXPECT_EQ(c.timestamp, std::vector<std::int64_t>{12});
    EXPECT_EQ(c.block_number, std::vector<std::uint64_t>{7});
    EXPECT_EQ(c.trace_index, std::vector<std::uint32_t>{3});
    EXPECT_EQ(c.call_name, std::vector<std::string>{"Swap"});
    EXPECT_EQ(c.from, std::vector<core::EthAddr>{address_of(2)});
    EXPECT_EQ(c.data, std::vector<record::Value>{data});
}

TEST(Columns, ExchangeRatesAndPositionsMoveTheirFields) {
    // A rate row is a time, a block number and the rate.
    const auto rates = UniswapV3PoolExchangeRateRowDataColumns::from_rows({{{24, 0}, 2, 1.5}});
    EXPECT_EQ(rates.timestamp, std::vector<std::int64_t>{24});
    EXPECT_EQ(rates.block_number, std::vector<std::uint64_t>{2});
    EXPECT_EQ(rates.exchange_rate, std::vector<double>{1.5});

    // All 128 bits set, the largest lp_amount, checks that the 128-bit column keeps it without
    // narrowing.
    const unsigned __int128 max = ~static_cast<unsigned __int128>(0);
    const auto positions = UniswapV3PoolLiquidityPositionsRowDataColumns::from_rows(
        {{std::nullopt, address_of(0x11), -887220, 887220, max}, {7, address_of(0), -60, 60, 0}});
    EXPECT_EQ(positions.token_id, (std::vector<std::optional<std::uint64_t>>{std::nullopt, 7}));
    EXPECT_EQ(positions.owner, (std::vector<core::EthAddr>{address_of(0x11), address_of(0)}));
    EXPECT_EQ(positions.tick_lower, (std::vector<std::int32_t>{-887220, -60}));
    EXPECT_EQ(positions.tick_upper, (std::vector<std::int32_t>{887220, 60}));
    EXPECT_EQ(positions.lp_amount, (std::vector<unsigned __int128>{max, 0}));
}

TEST(Columns, TokenPairPoolsTakePlainUtcTextsAndExactFees) {
    // Shorthand for a UTC instant from seconds and nanoseconds.
    const auto at = [](std::int64_t seconds, std::uint32_t nanos) { return record::UtcDateTime{seconds, nanos}; };
    const auto c = UniswapV3TokenPairPoolsRowDataColumns::from_rows(
        {{address_of(1), at(1620158865, 0), address_of(2), std::nullopt, 6, address_of(3), "WETH", 18, 3000,
          at(12, 500'000'000), 5.0, 0.0, 0.0}});
    EXPECT_EQ(c.pool_address, std::vector<std::string>{"0x0101010101010101010101010101010101010101"});
    // Times become UTC text. Whole seconds print with no fraction, while the 500000000 ns
    // evaluation time below prints as .500.
    EXPECT_EQ(c.created_at, std::vector<std::string>{"2021-05-04 20:07:45 UTC"});
    EXPECT_EQ(c.token0_symbol, std::vector<std::string>{""});
    EXPECT_EQ(c.token1_symbol, std::vector<std::string>{"WETH"});
    // Fee 3000 becomes the same exact 0.003 decimal that fee_tier_decimal gives.
    EXPECT_EQ(c.fee_tier.at(0).to_string(), "0.003");
    EXPECT_EQ(c.evaluated_at, std::vector<std::string>{"1970-01-01 00:00:12.500 UTC"});
    EXPECT_EQ(c.total_value_locked_usd, std::vector<double>{5.0});
}

}  // namespace
}  // namespace ombrelix::data
