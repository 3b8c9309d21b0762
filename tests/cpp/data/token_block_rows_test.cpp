/*
 * Round-trips the TokenInfo and BlockInfo rows through MessagePack and JSON, and pins the exact
 * bytes, text and error messages. The MessagePack form is a fixed-length array with one slot per
 * field, so adding or reordering fields changes the bytes and the length check. JSON is keyed, so
 * the order of fields in the input does not matter. Expected bytes are built with the hex_bytes,
 * repeat and text_hex helpers.
 */
#include <gtest/gtest.h>

#include "ombrelix/data/rows/block_info.hpp"
#include "ombrelix/data/rows/token_info.hpp"
#include "row_bytes.hpp"

namespace ombrelix::data {
namespace {

using test::hex_bytes;
using test::repeat;
using test::text_hex;

// Sets only the last of the twenty address bytes. The expected all-zero hex in the tests below
// relies on EthAddr's other bytes starting at zero.
core::EthAddr address_ending_in(std::uint8_t last) {
    core::EthAddr a;
    a.bytes[19] = last;
    return a;
}

TEST(TokenInfoRow, WritesTheExampleTokenInMessagePackAndJson) {
    // An absent symbol is written as nil in MessagePack and as null in JSON. In JSON the address
    // is written as 0x followed by all 40 lowercase hex digits.
    const TokenInfo token{address_ending_in(1), "Example", std::nullopt, 18, true};
    const record::Bytes packed = record::to_msgpack(token);
    EXPECT_EQ(packed.size(), 34u);
    EXPECT_EQ(packed, hex_bytes("95 c4 14" + repeat("00", 19) + "01 a7 4578616d706c65 c0 12 c3"));
    EXPECT_EQ(
        record::to_json(token).value(),
        R"({"address":"0x)" + repeat("0", 39) + R"(1","name":"Example","symbol":null,"decimals":18,"verified":true})");
    EXPECT_EQ(record::from_msgpack<TokenInfo>(packed).value(), token);
    // Wrapping the row in optional must not change how a present row reads back.
    EXPECT_EQ(
        record::from_json<std::optional<TokenInfo>>(record::to_json(std::optional<TokenInfo>(token)).value()).value(),
        token);
}

TEST(TokenInfoRow, ReadsTheKeyedFormsAndNamesWhatIsMissing) {
    const TokenInfo token{address_ending_in(2), std::nullopt, std::nullopt, 255, false};
    const std::string address = R"("0x)" + repeat("0", 39) + R"(2")";
    // Keys may come in any order. A missing name or symbol reads as nullopt, but a missing
    // decimals is an error.
    EXPECT_EQ(record::from_json<TokenInfo>(R"({"verified":false,"decimals":255,"address":)" + address + "}").value(),
              token);
    EXPECT_EQ(record::to_msgpack(token), hex_bytes("95 c4 14" + repeat("00", 19) + "02 c0 c0 cc ff c2"));
    // Errors give the column where reading stopped. A missing field reports column 73, the closing
    // brace: 28 characters of keys, a 44-character quoted address, then "}". An out-of-range value
    // reports column 32, the last digit of 256.
    EXPECT_EQ(record::from_json<TokenInfo>(R"({"verified":false,"address":)" + address + "}").error().text(),
              "missing field `decimals` at line 1 column 73");
    EXPECT_EQ(
        record::from_json<TokenInfo>(R"({"verified":false,"decimals":256,"address":)" + address + "}").error().text(),
        "invalid value: integer `256`, expected u8 at line 1 column 32");
    // A four-element array is refused by its length, and the message names both counts.
    EXPECT_EQ(record::from_msgpack<TokenInfo>(hex_bytes("94 c4 14" + repeat("00", 20) + "c0 c0 01")).error().text(),
              "invalid length 4, expected struct TokenInfo with 5 elements");
    // An empty list still serialises, as an empty array.
    EXPECT_EQ(record::to_msgpack(std::vector<TokenInfo>{}), hex_bytes("90"));
}

TEST(BlockInfoRow, WritesBlock17000000) {
    const BlockInfo block{17000000, record::parse_rfc3339("2023-04-01T12:00:00Z").value()};
    const record::Bytes packed = record::to_msgpack(block);
    // The timestamp is stored as RFC 3339 text in UTC with a trailing Z.
    EXPECT_EQ(packed, hex_bytes("92 ce 01036640 b4" + text_hex("2023-04-01T12:00:00Z")));
    EXPECT_EQ(record::to_json(block).value(), R"({"number":17000000,"timestamp":"2023-04-01T12:00:00Z"})");
    EXPECT_EQ(record::from_msgpack<BlockInfo>(packed).value(), block);
    // Reading accepts a space separator and an offset: 14:00 at +02:00 becomes the same instant,
    // 12:00Z.
    EXPECT_EQ(record::from_json<BlockInfo>(R"({"timestamp":"2023-04-01 14:00:00+02:00","number":17000000})").value(),
              block);
    // This error comes from the timestamp: a date with neither an offset nor a Z ends too early,
    // at column 31.
    EXPECT_EQ(record::from_json<BlockInfo>(R"([17000000,"2023-04-01T12:00:00"])").error().text(),
              "premature end of input at line 1 column 31");
    // number is an unsigned 64-bit field, so -1 is refused at the end of the value, column 12.
    EXPECT_EQ(record::from_json<BlockInfo>(R"({"number":-1,"timestamp":"2023-04-01T12:00:00Z"})").error().text(),
              "invalid value: integer `-1`, expected u64 at line 1 column 12");
}

}  // namespace
}  // namespace ombrelix::data
