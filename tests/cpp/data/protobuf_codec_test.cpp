/*
 * Checks the Protobuf codec of the gRPC request and response structs against wire bytes written as
 * spaced hex and turned into bytes by hex_bytes. The encoding tests fix field order, which
 * defaults are left out, and how optional, repeated and negative values are written. The decoding
 * tests cover defaults, merging of a repeated embedded message, last-wins scalars and skipping of
 * unknown fields. The error test runs each bad input through decode_failure and compares the whole
 * text, where every embedded message the failure passes through adds its Message.field context
 * after the inner one.
 */
#include <gtest/gtest.h>

#include <functional>

#include "data/row_bytes.hpp"
#include "ombrelix/data/grpc/chain_v1.hpp"
#include "ombrelix/data/grpc/index_v1.hpp"
#include "ombrelix/data/grpc/protocols_v1.hpp"

namespace ombrelix::data {
namespace {

using proto::Bytes;
using test::hex_bytes;

// Gives the error text of a failed decode, or "decoded" when the bytes parse, so a case that
// wrongly succeeds still fails the comparison with a readable value.
template <class M>
std::string decode_failure(std::string_view hex) {
    auto r = proto::decode<M>(hex_bytes(hex));
    return r ? "decoded" : r.error().text();
}

// A key is the field number shifted left three bits, ORed with the wire type: 0x08 is field 1
// varint and 0x10 is field 2 varint. A zero in a plain field is left out, so {0, 5} gives only "10
// 05". The value 300 splits into seven-bit groups: 0x2c with the continuation bit set (0xac), then
// 0x02.
TEST(ProtobufCodec, EncodesRequestsFieldByFieldInNumberOrder) {
    EXPECT_EQ(proto::encode(chain_v1::GetBlocksByNumberRequest{0, 5}), hex_bytes("10 05"));
    EXPECT_EQ(proto::encode(chain_v1::GetBlocksByNumberRequest{1, 300}), hex_bytes("08 01 10 ac 02"));
    // 0xffffffff needs five varint bytes, and the last one, 0x0f, carries its top four bits.
    EXPECT_EQ(proto::encode(chain_v1::GetBlocksByTimestampRequest{0, 0xffffffff}), hex_bytes("10 ff ff ff ff 0f"));
    EXPECT_EQ(proto::encode(chain_v1::GetLastBlockBeforeTimestampRequest{0}), Bytes{});
    EXPECT_EQ(proto::encode(chain_v1::GetFirstBlockAfterTimestampRequest{1}), hex_bytes("08 01"));

    const Bytes pool(20, 0x11);
    const Bytes positions = proto::encode(protocols_v1::GetPoolPositionsRequest{pool, 0});
    EXPECT_EQ(positions, hex_bytes("0a 14" + test::repeat("11", 20) + "10 00"));  // a present 0 is written
    // Empty bytes and an absent optional are both left out, so the whole message encodes to
    // nothing.
    EXPECT_EQ(proto::encode(protocols_v1::GetPoolPositionsRequest{{}, std::nullopt}), Bytes{});
    // Field 2 of this request is written even at 0, while the absent field 3 is not.
    EXPECT_EQ(proto::encode(protocols_v1::GetExchangeRatesRequest{{}, 0, std::nullopt}), hex_bytes("10 00"));
    EXPECT_EQ(proto::encode(protocols_v1::GetExchangeRatesRequest{{0xab}, 7, 9}), hex_bytes("0a 01 ab 10 07 18 09"));

    index_v1::GetTracesRequest traces;
    traces.selectors = {hex_bytes("a3 41 23 a7"), hex_bytes("4f 1e b3 d8"), hex_bytes("3c 8a 7d 8d"),
                        hex_bytes("12 8a cb 08")};
    // 0x22 is field 4, length-delimited, and each selector is its own length-prefixed element,
    // written in list order.
    EXPECT_EQ(proto::encode(traces),
              hex_bytes("22 04 a3 41 23 a7 22 04 4f 1e b3 d8 22 04 3c 8a 7d 8d 22 04 12 8a cb 08"));  // no field 5
    traces.selectors = {Bytes{}};
    EXPECT_EQ(proto::encode(traces), hex_bytes("22 00"));  // an empty element is still written
}

// An int32 is sign-extended to 64 bits before varint encoding. For -5 the low seven bits give
// 0xfb, eight 0xff bytes follow, and a final 0x01 carries the top bit. Decoding keeps the low 32
// bits, so the all-ones form reads back as -1.
TEST(ProtobufCodec, NegativeInt32TakesTenBytesBothWays) {
    protocols_v1::SelectedPoolPosition p;
    p.tick_lower = -5;
    EXPECT_EQ(proto::encode(p), hex_bytes("08 fb ff ff ff ff ff ff ff ff 01"));
    EXPECT_EQ(proto::decode<protocols_v1::ExchangeRate>(hex_bytes("18 fb ff ff ff ff ff ff ff ff 01"))->tick, -5);
    EXPECT_EQ(proto::decode<protocols_v1::ExchangeRate>(hex_bytes("18 ff ff ff ff ff ff ff ff ff 01"))->tick, -1);
}

TEST(ProtobufCodec, DecodesDefaultsPresenceRepeatsAndUnknownFields) {
    // No bytes give the default message, while "0a 00" makes block present with both fields at
    // zero.
    EXPECT_EQ(proto::decode<chain_v1::BlockInfoResponse>(Bytes{}).value(), chain_v1::BlockInfoResponse{});
    EXPECT_EQ(proto::decode<chain_v1::BlockInfoResponse>(hex_bytes("0a 00"))->block, (chain_v1::BlockInfo{0, 0}));
    // A second `block` merges into the first field by field.
    EXPECT_EQ(proto::decode<chain_v1::BlockInfoResponse>(hex_bytes("0a 04 08 07 10 09 0a 02 10 0b"))->block,
              (chain_v1::BlockInfo{7, 11}));
    // The low 32 bits of a wider varint; the last occurrence wins; unknown fields of every wire type skipped.
    EXPECT_EQ(proto::decode<protocols_v1::ExchangeRate>(hex_bytes("08 87 80 80 80 10"))->block_number, 7u);
    // After number ends at 2, field 3 appears as a varint (18), a fixed64 (19 and eight bytes), a
    // length-delimited value (1a) and a fixed32 (1d and four bytes), and field 4 appears as a
    // group from 0x23 to its end tag 0x24. All of these are skipped, which leaves timestamp at 0.
    EXPECT_EQ(proto::decode<chain_v1::BlockInfo>(hex_bytes("08 01 08 02 18 05 19 0102030405060708 1a 01 ff 1d 01020304 "
                                                           "23 08 01 24"))
                  .value(),
              (chain_v1::BlockInfo{2, 0}));
    EXPECT_EQ(proto::decode<chain_v1::BlockInfo>(hex_bytes("08 ff ff ff ff 0f"))->number, 0xffffffffu);

    // Field 8 (key 0x42) with length 0 sets error to a present but empty string, while the unset
    // optional fields stay nullopt.
    const auto empty_error = proto::decode<index_v1::TraceRow>(hex_bytes("42 00")).value();
    EXPECT_EQ(empty_error.error, std::optional<std::string>(""));  // present and empty: a failed call
    EXPECT_FALSE(empty_error.address_to.has_value());
    EXPECT_EQ(proto::decode<index_v1::TraceRow>(Bytes{}).value(), index_v1::TraceRow{});

    // The first of the three positions sets tick_lower through field 1 and carries 42 01 00 and 4a
    // 00. The second sets token_id through the field 10 varint (50 05), and the third is empty.
    const auto positions =
        proto::decode<protocols_v1::GetPoolPositionsResponse>(hex_bytes("0a 07 08 01 42 01 00 4a 00 0a 02 50 05 0a 00"))
            .value()
            .positions;
    ASSERT_EQ(positions.size(), 3u);  // fields 8 and 9 skipped
    EXPECT_EQ(positions[0].tick_lower, 1);
    EXPECT_EQ(positions[0].token_id, std::nullopt);
    EXPECT_EQ(positions[1].token_id, std::optional<std::uint64_t>(5));
    EXPECT_EQ(positions[2], protocols_v1::SelectedPoolPosition{});
}

TEST(ProtobufCodec, DecodeErrorsNameTheMessagesAndFieldsOnTheWayOut) {
    const std::string prefix = "failed to decode Protobuf message: ";
    struct Case {
        std::function<std::string()> decode;
        std::string text;
    };
    // In "0a 00", field 1 arrives length-delimited where number wants a varint. "12 05 01"
    // promises five bytes but holds one. In "0a 01 08 01", block's single byte is only the key, so
    // its value lies past block's end. "80 80 80 80 80 02" is the key 2 << 35 = 68719476736, wider
    // than 32 bits. "1b 24" opens a field 3 group and closes it with a field 4 end tag.
    const Case cases[] = {
        {[] { return decode_failure<chain_v1::BlockInfo>("0a 00"); },
         "BlockInfo.number: invalid wire type: LengthDelimited (expected Varint)"},
        {[] { return decode_failure<index_v1::TraceRow>("3a 02 ff fe"); },
         "TraceRow.call_type: invalid string value: data is not UTF-8 encoded"},
        {[] { return decode_failure<index_v1::TraceRow>("50 01"); },
         "TraceRow.input: invalid wire type: Varint (expected LengthDelimited)"},
        {[] { return decode_failure<protocols_v1::ExchangeRate>("12 05 01"); },
         "ExchangeRate.sqrt_price_x96: buffer underflow"},
        {[] { return decode_failure<protocols_v1::ExchangeRate>("1a 00"); },
         "ExchangeRate.tick: invalid wire type: LengthDelimited (expected Varint)"},
        {[] { return decode_failure<protocols_v1::GetPoolPositionsResponse>("0a 02 0a 00"); },
         "SelectedPoolPosition.tick_lower: GetPoolPositionsResponse.positions: invalid wire type: LengthDelimited "
         "(expected Varint)"},
        {[] { return decode_failure<protocols_v1::GetPoolPositionsResponse>("0a 02 18 01"); },
         "SelectedPoolPosition.liquidity: GetPoolPositionsResponse.positions: invalid wire type: Varint (expected "
         "LengthDelimited)"},
        {[] { return decode_failure<chain_v1::BlockInfoResponse>("0a 01 00"); },
         "BlockInfoResponse.block: invalid tag value: 0"},
        // A field of the embedded message running past its length, within the whole input.
        {[] { return decode_failure<chain_v1::BlockInfoResponse>("0a 01 08 01"); },
         "BlockInfoResponse.block: delimited length exceeded"},
        {[] { return decode_failure<chain_v1::BlockInfoResponse>("0a 05 08"); },
         "BlockInfoResponse.block: buffer underflow"},
        {[] { return decode_failure<chain_v1::BlockInfo>("00"); }, "invalid tag value: 0"},
        {[] { return decode_failure<chain_v1::BlockInfo>("0e"); }, "invalid wire type value: 6"},
        {[] { return decode_failure<chain_v1::BlockInfo>("0f"); }, "invalid wire type value: 7"},
        {[] { return decode_failure<chain_v1::BlockInfo>("80 80 80 80 80 02"); }, "invalid key value: 68719476736"},
        {[] { return decode_failure<chain_v1::BlockInfo>("08 80"); }, "BlockInfo.number: invalid varint"},
        {[] { return decode_failure<chain_v1::BlockInfo>("08 ff ff ff ff ff ff ff ff ff 02"); },
         "BlockInfo.number: invalid varint"},
        {[] { return decode_failure<chain_v1::BlockInfo>("80"); }, "invalid varint"},
        {[] { return decode_failure<chain_v1::BlockInfo>("1c"); }, "unexpected end group tag"},
        {[] { return decode_failure<chain_v1::BlockInfo>("1b 24"); }, "unexpected end group tag"},
        {[] { return decode_failure<chain_v1::BlockInfo>("1b"); }, "invalid varint"},
        {[] { return decode_failure<chain_v1::BlockInfo>("1a 02 00"); }, "buffer underflow"},
        {[] { return decode_failure<chain_v1::BlockInfo>("1d 00 00"); }, "buffer underflow"},
        {[] { return decode_failure<chain_v1::BlockInfo>(test::repeat("1b ", 101) + test::repeat("1c ", 101)); },
         "recursion limit reached"},
        {[] {
             // c8 01 is the varint 72 + 128 = 200, the length of 100 start tags and 100 end tags.
             // Because block already uses one level, 100 nested groups inside it go over the
             // limit.
             return decode_failure<chain_v1::BlockInfoResponse>("0a c8 01 " + test::repeat("1b ", 100) +
                                                                test::repeat("1c ", 100));
         },
         "BlockInfoResponse.block: recursion limit reached"},
    };
    // The prefix appears once, at the front, however many message levels the error passed through.
    for (const Case& c : cases) EXPECT_EQ(c.decode(), prefix + c.text);
    // Groups up to the limit are skipped: 100 nested at the top, 99 inside `block`.
    EXPECT_TRUE(
        proto::decode<chain_v1::BlockInfo>(hex_bytes(test::repeat("1b ", 100) + test::repeat("1c ", 100))).ok());
    // c6 01 is 70 + 128 = 198, the length of 99 groups nested inside block.
    EXPECT_TRUE(proto::decode<chain_v1::BlockInfoResponse>(
                    hex_bytes("0a c6 01 " + test::repeat("1b ", 99) + test::repeat("1c ", 99)))
                    .ok());
}

}  // namespace
}  // namespace ombrelix::data
