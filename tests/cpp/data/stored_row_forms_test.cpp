// The stored forms of the pool-information, liquidity-position and token-pair-pool rows as the call cache
// writes them (pretty and compact JSON, MessagePack) and as MessagePack's text layout writes them.
#include <gtest/gtest.h>

#include "cache/cache_fixture.hpp"
#include "ombrelix/data/cache/cache_result_types.hpp"
#include "row_bytes.hpp"

namespace ombrelix::data {
namespace {

using test::filled;
using test::hex_bytes;
using test::repeat;
using test::text_hex;
using test::utc;

// All 128 bits set. kMaxU128Digits is the same value, 2^128 − 1, in decimal.
constexpr unsigned __int128 kMaxU128 = ~static_cast<unsigned __int128>(0);
const std::string kMaxU128Digits = "340282366920938463463374607431768211455";

// No first field, an owner of twenty 0x11 bytes, ticks of ±887220 and the largest amount, so the
// ticks need four-byte integers and the amount needs all sixteen bytes.
UniswapV3PoolLiquidityPositionsRowData widest_position() {
    return {std::nullopt, filled(0x11), -887220, 887220, kMaxU128};
}

// 0x95 is an array of five, c0 is nil, and c4 14 is a 20-byte binary. d2 fff2764c is the int32
// -887220 and ce 000d89b4 is the uint32 887220, since 887220 = 0xd89b4. c4 10 holds the amount's
// sixteen bytes. A list of two rows starts with 0x92, an array of two.
TEST(StoredRowForms, APositionIsAnArrayWithItsAmountAsSixteenBytes) {
    EXPECT_EQ(record::to_msgpack(widest_position()),
              hex_bytes("95 c0 c4 14" + repeat("11", 20) + "d2 fff2764c ce 000d89b4 c4 10" + repeat("ff", 16)));
    EXPECT_EQ(record::to_msgpack(LiquidityPositionsList{widest_position(), widest_position()})[0], 0x92);
}

TEST(StoredRowForms, TheTextLayoutWritesAddressesAsTextAndAmountsAsDigits) {
    // With text set, d9 2a is a 42-character string ("0x" plus forty hex digits), and d9 27 holds
    // the 39 decimal digits of the amount.
    const record::Bytes packed = record::to_msgpack(widest_position(), {.text = true});
    const std::string owner = "0x" + repeat("11", 20);
    EXPECT_EQ(packed,
              hex_bytes("95 c0 d9 2a" + text_hex(owner) + "d2 fff2764c ce 000d89b4 d9 27" + text_hex(kMaxU128Digits)));
}

TEST(StoredRowForms, AnAmountIsWrittenInHexAndReadFromItsDecimalDigitsToo) {
    const std::string json = record::to_json(widest_position()).value();
    EXPECT_NE(json.find(R"("lp_amount":"0x)" + repeat("ff", 16) + R"(")"), std::string::npos);
    std::string digits = json;
    // The offset 12 skips the quoted key and its colon, and 36 covers the quoted "0x" with its 32
    // hex digits. The digits go in unquoted, so the reader also accepts a bare JSON number.
    digits.replace(digits.find(R"("lp_amount":)") + 12, 36, kMaxU128Digits);  // "0x" and 32 digits, quoted
    const auto read = record::from_json<UniswapV3PoolLiquidityPositionsRowData>(digits);
    ASSERT_TRUE(read.ok()) << read.error().text() << " in " << digits;
    EXPECT_EQ(read.value(), widest_position());
    EXPECT_EQ(record::from_json<UniswapV3PoolLiquidityPositionsRowData>(json).value(), widest_position());
}

TEST(StoredRowForms, PoolInfoTimesKeepTheirShortestExactFraction) {
    UniswapV3PoolInfo info{filled(0x22),         filled(0x33), "AAA", std::nullopt, 18, 6, utc("2021-05-04T19:52:36Z"),
                           core::BlockNumber{1}, 3000,         60};
    // A fraction is written with three, six or nine digits, whichever is fewest and still exact:
    // .25 becomes .250, and whole seconds get no fraction.
    for (auto [time, text] : std::vector<std::pair<std::string, std::string>>{
             {"2021-05-04T19:52:36Z", "2021-05-04T19:52:36Z"},
             {"2021-05-04T19:52:36.25Z", "2021-05-04T19:52:36.250Z"},
             {"2021-05-04T19:52:36.000001Z", "2021-05-04T19:52:36.000001Z"},
             {"2021-05-04T19:52:36.000000001Z", "2021-05-04T19:52:36.000000001Z"}}) {
        info.created_at_timestamp = utc(time);
        EXPECT_NE(record::to_json(info).value().find(R"("created_at_timestamp":")" + text + R"(")"), std::string::npos);
        const record::Bytes packed = record::to_msgpack(info);
        // In MessagePack the time text sits right before the last three fields: 01 for block 1, cd
        // 0bb8 for 3000 and 3c for 60. The check therefore compares only the packed tail.
        const record::Bytes expected = hex_bytes(text_hex(text) + "01 cd 0bb8 3c");
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), packed.end() - expected.size())) << text;
    }
}

TEST(StoredRowForms, AnAbsentPoolOrSymbolIsNull) {
    EXPECT_EQ(record::to_json(OptionalPoolInfo{}).value(), "null");
    EXPECT_EQ(record::to_json(OptionalPoolInfo{}, record::JsonLayout::indented()).value(), "null");
    EXPECT_EQ(record::to_msgpack(OptionalPoolInfo{}), hex_bytes("c0"));
    const UniswapV3PoolInfo info{
        filled(0x22),         filled(0x33), "AAA", std::nullopt, 18, 6, utc("2021-05-04T19:52:36Z"),
        core::BlockNumber{1}, 3000,         -60};
    const std::string pretty = record::to_json(OptionalPoolInfo{info}, record::JsonLayout::indented()).value();
    EXPECT_NE(pretty.find("{\n  \"token0\": \"0x"), std::string::npos);
    EXPECT_NE(pretty.find("\n  \"token1_symbol\": null,\n"), std::string::npos);
    EXPECT_NE(pretty.find("\n  \"tick_spacing\": -60\n}"), std::string::npos);
    // 0x9a is an array of ten. One header byte, two 22-byte addresses (c4 14 plus twenty bytes)
    // and 4 bytes of "AAA" put the absent symbol at index 49.
    const record::Bytes packed = record::to_msgpack(info);
    EXPECT_EQ(packed[0], 0x9a);
    EXPECT_EQ(packed[2 + 21 + 22 + 4], 0xc0);  // the fourth field, after two addresses and "AAA"
}

TEST(StoredRowForms, ATokenPairPoolReadAsAMapSkipsOtherKeys) {
    const std::string address = "\"0x" + repeat("11", 20) + "\"";
    const std::string json = R"({"pool_address":)" + address + R"(,"created_at":"2021-05-04T19:52:36Z",)" +
                             R"("token0_address":)" + address + R"(,"token0_symbol":"AAA","token0_decimals":18,)" +
                             R"("extra":{"nested":[1,2]},"token1_address":)" + address +
                             R"(,"token1_symbol":null,"token1_decimals":6,"fee_tier":3000,)" +
                             R"("evaluated_at":"2024-01-02T03:04:05Z","total_value_locked_usd":5.0,)" +
                             R"("volume_usd":0.0,"fees_usd":0.0,"Fee_tier":1})";
    // The unknown "extra" key, with its nested value, is skipped. The result 3000 shows that
    // "Fee_tier", which differs only in case, was not read into fee_tier.
    const auto row = record::from_json<UniswapV3TokenPairPoolsRowData>(json).value();
    EXPECT_EQ(row.fee_tier, 3000u);
    EXPECT_EQ(row.token0_symbol, "AAA");
    EXPECT_EQ(row.total_value_locked_usd, 5.0);
}

}  // namespace
}  // namespace ombrelix::data
