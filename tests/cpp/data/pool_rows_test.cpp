/*
 * Checks the pool row types: the lookup of one pool in the shipped table, and the exact
 * MessagePack bytes and JSON text each row writes, with what the readers accept back. MessagePack
 * rows are arrays in field order and JSON rows are objects keyed by field name; the expected bytes
 * are built with hex_bytes, repeat and text_hex, so any change of field order, integer width or
 * encoding shows up as a byte difference.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "cache/cache_fixture.hpp"
#include "ombrelix/data/address_parse_error.hpp"
#include "ombrelix/data/rows/uniswap_v3_pool_exchange_rate_row_data.hpp"
#include "ombrelix/data/rows/uniswap_v3_pool_info.hpp"
#include "ombrelix/data/rows/uniswap_v3_pool_liquidity_positions_row_data.hpp"
#include "ombrelix/data/rows/uniswap_v3_token_pair_pools_row_data.hpp"
#include "ombrelix/data/tables/pool_info_lookup.hpp"
#include "row_bytes.hpp"

namespace ombrelix::data {
namespace {

using test::filled;
using test::hex_bytes;
using test::repeat;
using test::text_hex;
using test::utc;

TEST(PoolInfoLookup, FindsTheUsdcWethPoolOfTheTable) {
    const auto info =
        uniswap_v3_pool_info(parse_hex_address("0x88e6a0c2ddd26feeb64f039a2c41296fcb3f5640").value()).value();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->token0_symbol, "USDC");
    EXPECT_EQ(info->token1_symbol, "WETH");
    EXPECT_EQ(info->token0, parse_hex_address("0xa0b86991c6218b36c1d19d4a2e9eb0ce3606eb48").value());
    EXPECT_EQ(info->fee_tier, 500u);
    EXPECT_EQ(info->tick_spacing, 10);
    EXPECT_EQ(info->created_at_block, core::BlockNumber{12376729});
    EXPECT_EQ(info->created_at_timestamp, utc("2021-05-05T21:42:11Z"));
    // An address the table lacks gives an empty optional, not an error.
    EXPECT_EQ(uniswap_v3_pool_info(filled(0x11)).value(), std::nullopt);
}

// Fields in declaration order; the missing token1 symbol, the half-second timestamp and the
// negative tick spacing each exercise a less common encoding.
UniswapV3PoolInfo sample_pool_info() {
    return {filled(0x22),
            filled(0x33),
            "AAA",
            std::nullopt,
            18,
            6,
            utc("2021-05-04T19:52:36.5Z"),
            core::BlockNumber{12369739},
            3000,
            -200};
}

TEST(PoolInfoRow, WritesTheShortestFormsAndReadsBack) {
    const UniswapV3PoolInfo info = sample_pool_info();
    const record::Bytes packed = record::to_msgpack(info);
    // Whole-number fields take their shortest MessagePack form: 18 and 6 fit one byte, 12369739 is
    // over 65535 so it takes uint32 (ce), 3000 takes uint16 (cd) and -200 takes int16 (d1); the
    // missing symbol is nil (c0).
    EXPECT_EQ(packed, hex_bytes("9a c4 14" + repeat("22", 20) + "c4 14" + repeat("33", 20) + "a3 414141 c0 12 06 b8" +
                                text_hex("2021-05-04T19:52:36.500Z") + "ce 00bcbf4b cd 0bb8 d1 ff38"));
    EXPECT_EQ(record::from_msgpack<UniswapV3PoolInfo>(packed).value(), info);
    // Fractional seconds are written with exactly three digits (.500), and the missing symbol is
    // JSON null.
    EXPECT_EQ(record::to_json(info).value(),
              R"({"token0":"0x)" + repeat("22", 20) + R"(","token1":"0x)" + repeat("33", 20) +
                  R"(","token0_symbol":"AAA","token1_symbol":null,"token0_decimals":18,"token1_decimals":6,)"
                  R"("created_at_timestamp":"2021-05-04T19:52:36.500Z","created_at_block":12369739,"fee_tier":3000,)"
                  R"("tick_spacing":-200})");
    EXPECT_EQ(record::from_json<UniswapV3PoolInfo>(record::to_json(info).value()).value(), info);
    // An absent row writes the same single nil byte the cache stores for an unknown pool.
    EXPECT_EQ(record::to_msgpack(std::optional<UniswapV3PoolInfo>()), hex_bytes("c0"));
}

// Each tail traces the shortest-form rule: 100 and 1 fit positive fixints (64, 01); 500 needs
// uint16; 200 exceeds 127 so it takes uint8 (cc c8); -60 takes int8 (d0 c4).
TEST(PoolInfoRow, FeeTiersAndTickSpacingsTakeTheirShortestForms) {
    struct Case {
        std::uint32_t fee;
        std::int64_t spacing;
        std::string tail;  // the last two fields' bytes
    };
    const Case cases[] = {{100, 1, "64 01"},
                          {500, 10, "cd01f4 0a"},
                          {3000, 60, "cd0bb8 3c"},
                          {10000, 200, "cd2710 ccc8"},
                          {3000, -60, "cd0bb8 d0c4"}};
    for (const Case& c : cases) {
        UniswapV3PoolInfo info = sample_pool_info();
        info.fee_tier = c.fee;
        info.tick_spacing = c.spacing;
        const record::Bytes packed = record::to_msgpack(info);
        const record::Bytes tail = hex_bytes(c.tail);
        // Compares only the last bytes of the row, where fee and spacing sit, and names the fee on
        // failure.
        EXPECT_TRUE(std::equal(tail.begin(), tail.end(), packed.end() - tail.size())) << c.fee;
    }
}

// Reading clamps a negative creation block to 0 in both formats, while a float or a string is
// rejected with a message naming the position in the sample's JSON text.
TEST(PoolInfoRow, ReadsANegativeCreationBlockAsZero) {
    std::string json = record::to_json(sample_pool_info()).value();
    const auto with_block = [&](std::string_view block) {
        std::string text = json;
        // Replaces the 8 digits of the sample's block number, leaving the rest of the text
        // unchanged.
        text.replace(text.find("12369739"), 8, block);
        return record::from_json<UniswapV3PoolInfo>(text);
    };
    EXPECT_EQ(with_block("-5").value().created_at_block, core::BlockNumber{0});
    EXPECT_EQ(with_block("1.5").error().text(),
              "invalid type: floating point `1.5`, expected integer with support for saturating semantics at line 1 "
              "column 265");
    EXPECT_EQ(
        with_block("\"7\"").error().text(),
        "invalid type: string \"7\", expected integer with support for saturating semantics at line 1 column 265");
    record::Bytes packed = record::to_msgpack(sample_pool_info());
    const record::Bytes block = hex_bytes("ce 00bcbf4b");
    // Finds the block's uint32 encoding (ce marker plus four bytes) in the packed row.
    auto it = std::search(packed.begin(), packed.end(), block.begin(), block.end());
    ASSERT_NE(it, packed.end());
    // Drops the four payload bytes and turns the marker into a one-byte negative value, so the
    // array keeps its field count.
    packed.erase(it + 1, it + 5);
    *it = 0xfb;  // negative fixint -5
    EXPECT_EQ(record::from_msgpack<UniswapV3PoolInfo>(packed).value().created_at_block, core::BlockNumber{0});
}

TEST(LiquidityPositionRow, WritesTheExampleRow) {
    core::EthAddr owner;
    owner.bytes[19] = 1;
    const UniswapV3PoolLiquidityPositionsRowData row{5, owner, -10, 20, 1000};
    const record::Bytes packed = record::to_msgpack(row);
    // 44 bytes: array marker 1, token_id 1, owner 22 (bin8 marker, length, 20 bytes), ticks 1
    // each, and lp_amount 18 as a 16-byte big-endian binary.
    EXPECT_EQ(packed.size(), 44u);
    EXPECT_EQ(packed, hex_bytes("95 05 c4 14" + repeat("00", 19) + "01 f6 14 c4 10" + repeat("00", 14) + "03 e8"));
    // The amount goes to JSON as a lower-case hex string without leading zeros.
    EXPECT_EQ(record::to_json(row).value(), R"({"token_id":5,"owner":"0x)" + repeat("0", 39) +
                                                R"(1","tick_lower":-10,"tick_upper":20,"lp_amount":"0x3e8"})");
    EXPECT_EQ(record::from_msgpack<UniswapV3PoolLiquidityPositionsRowData>(packed).value(), row);
    const std::string keyed =
        R"({"owner":"0x)" + repeat("0", 39) + R"(1","tick_lower":-10,"tick_upper":20,"lp_amount":)";
    // The keyed JSON leaves out token_id, which reads as empty; the amount may be a number, a
    // decimal string, upper-case or zero-padded hex, or decimal digits with an underscore.
    for (std::string_view amount : {"1000", "\"1000\"", "\"0x3E8\"", "\"0x03e8\"", "\"1_000\""}) {
        const auto read = record::from_json<UniswapV3PoolLiquidityPositionsRowData>(keyed + std::string(amount) + "}");
        EXPECT_EQ(read.value().lp_amount, 1000u) << amount;
        EXPECT_EQ(read.value().token_id, std::nullopt);
    }
    // An empty string, a bare "0x" and "0x0" all read as zero.
    for (std::string_view zero : {"\"\"", "\"0x\"", "\"0x0\""})
        EXPECT_EQ(record::from_json<UniswapV3PoolLiquidityPositionsRowData>(keyed + std::string(zero) + "}")
                      .value()
                      .lp_amount,
                  0u)
            << zero;
}

TEST(ExchangeRateRow, WritesTheExampleRowAndKeepsNonFiniteRates) {
    const UniswapV3PoolExchangeRateRowData row{utc("2024-01-01T00:00:00Z"), 17000000, 1.5};
    // The rate is always float64 (cb), even for 1.5, while the block number takes uint32.
    EXPECT_EQ(record::to_msgpack(row),
              hex_bytes("93 b4" + text_hex("2024-01-01T00:00:00Z") + "ce 01036640 cb 3ff8000000000000"));
    EXPECT_EQ(record::to_json(row).value(),
              R"({"timestamp":"2024-01-01T00:00:00Z","block_number":17000000,"exchange_rate":1.5})");
    // MessagePack keeps infinity exactly, but JSON writes it as null and reads null back as NaN,
    // so a JSON round trip turns a non-finite rate into NaN.
    const UniswapV3PoolExchangeRateRowData infinite{utc("2024-01-01T00:00:00Z"), 1, INFINITY};
    EXPECT_EQ(record::from_msgpack<UniswapV3PoolExchangeRateRowData>(record::to_msgpack(infinite)).value(), infinite);
    const std::string json = record::to_json(infinite).value();
    EXPECT_NE(json.find(R"("exchange_rate":null)"), std::string::npos);
    EXPECT_TRUE(std::isnan(record::from_json<UniswapV3PoolExchangeRateRowData>(json).value().exchange_rate));
    // The reader also accepts the row as a JSON array in field order.
    EXPECT_EQ(
        record::from_json<UniswapV3PoolExchangeRateRowData>(R"(["2024-01-01T00:00:00Z",1,2])").value().exchange_rate,
        2.0);
}

TEST(TokenPairPoolsRow, WritesTheExampleRow) {
    const UniswapV3TokenPairPoolsRowData row{
        filled(0x11), utc("2021-05-04T19:52:36Z"),     filled(0x22), "AAA", 18, filled(0x33), std::nullopt, 6,
        3000,         utc("2024-01-02T03:04:05.123Z"), 1500000.5,    0.0,   0.0};
    const record::Bytes packed = record::to_msgpack(row);
    // Whole seconds are written without a fraction (20 characters, b4), and TVL, volume and fees
    // stay float64 even when zero.
    EXPECT_EQ(packed, hex_bytes("9d c4 14" + repeat("11", 20) + "b4" + text_hex("2021-05-04T19:52:36Z") + "c4 14" +
                                repeat("22", 20) + "a3 414141 12 c4 14" + repeat("33", 20) + "c0 06 cd0bb8 b8" +
                                text_hex("2024-01-02T03:04:05.123Z") + "cb 4136e36080000000" + "cb" + repeat("00", 8) +
                                "cb" + repeat("00", 8)));
    EXPECT_EQ(record::from_msgpack<UniswapV3TokenPairPoolsRowData>(packed).value(), row);
    const std::string json = record::to_json(row).value();
    // Zeros are written with a decimal point, as 0.0.
    EXPECT_NE(json.find(R"("total_value_locked_usd":1500000.5,"volume_usd":0.0,"fees_usd":0.0})"), std::string::npos);

    // Every shipped pool has an unknown TVL: NaN, written to JSON as null and read back as NaN.
    UniswapV3TokenPairPoolsRowData unknown = row;
    unknown.total_value_locked_usd = NAN;
    // Round-trips a list through indented JSON: NaN goes out as null and comes back NaN, and the
    // other fields survive.
    const auto back = record::from_json<std::vector<UniswapV3TokenPairPoolsRowData>>(
                          record::to_json(std::vector{unknown}, record::JsonLayout::indented()).value())
                          .value();
    ASSERT_EQ(back.size(), 1u);
    EXPECT_TRUE(std::isnan(back[0].total_value_locked_usd));
    EXPECT_EQ(back[0].pool_address, row.pool_address);
}

}  // namespace
}  // namespace ombrelix::data
