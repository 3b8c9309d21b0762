/*
 * Pins how a pool-call row is encoded and how call arguments are read. The row from
 * worked_burn_row is packed to msgpack and compared byte for byte, then read back and written as
 * compact and indented JSON. Its data member is a free map of argument values, and the tests check
 * that its kinds, key order and duplicate keys survive both formats. read_call_arguments turns
 * such a map into the typed call for a PoolCallKind, and I24Argument::read narrows one value to a
 * 24-bit tick. The tests fix the number texts these readers accept and the exact messages they
 * return on failure.
 */
#include <gtest/gtest.h>

#include "ombrelix/data/rows/pool_call_argument_form.hpp"
#include "ombrelix/data/rows/uniswap_v3_pool_call.hpp"
#include "ombrelix/data/rows/uniswap_v3_pool_calls_row_data.hpp"
#include "ombrelix/record/value_reader.hpp"
#include "row_bytes.hpp"

namespace ombrelix::data {
namespace {

using record::Value;
using test::hex_bytes;
using test::repeat;
using test::text_hex;

// The reference burn row: the timestamp is left at its default, which the expectations show as the
// epoch, the sender is 20 bytes of 0x11, and three string arguments are inserted in the order
// tickLower, tickUpper, amount, which every encoding must keep.
UniswapV3PoolCallsRowData worked_burn_row() {
    UniswapV3PoolCallsRowData row;
    row.block_number = 17000000;
    row.trace_index = 3;
    row.call_name = "burn";
    row.from.bytes.fill(0x11);
    set_member(row.data, "tickLower", Value::str("-60"));
    set_member(row.data, "tickUpper", Value::str("60"));
    set_member(row.data, "amount", Value::str("1000"));
    return row;
}

TEST(PoolCallRow, WritesTheWorkedRowByteForByte) {
    const UniswapV3PoolCallsRowData row = worked_burn_row();
    const record::Bytes packed = record::to_msgpack(row);
    // In msgpack the row is a six-element array (0x96): the timestamp as a 20-byte string (0xb4),
    // the block as a uint32 (0xce, where 0x01036640 is 17000000), the trace index as fixint 3, the
    // name, the sender as 20 bytes of binary (c4 14), and the data as a three-member map (0x83).
    // JSON writes the sender as 0x-prefixed hex instead.
    EXPECT_EQ(packed, hex_bytes("96 b4" + text_hex("1970-01-01T00:00:00Z") + "ce 01036640 03 a4 6275726e c4 14" +
                                repeat("11", 20) + "83 a9 7469636b4c6f776572 a3 2d3630 a9 7469636b5570706572 a2 3630" +
                                "a6 616d6f756e74 a4 31303030"));
    EXPECT_EQ(record::from_msgpack<UniswapV3PoolCallsRowData>(packed).value(), row);
    EXPECT_EQ(record::to_json(row).value(),
              R"({"timestamp":"1970-01-01T00:00:00Z","block_number":17000000,"trace_index":3,)"
              R"("call_name":"burn","from":"0x)" +
                  repeat("11", 20) + R"(","data":{"tickLower":"-60","tickUpper":"60","amount":"1000"}})");
    EXPECT_EQ(record::to_json(std::vector{row}, record::JsonLayout::indented()).value(),
              "[\n  {\n    \"timestamp\": \"1970-01-01T00:00:00Z\",\n    \"block_number\": 17000000,\n"
              "    \"trace_index\": 3,\n    \"call_name\": \"burn\",\n    \"from\": \"0x" +
                  repeat("11", 20) +
                  "\",\n    \"data\": {\n      \"tickLower\": \"-60\",\n      \"tickUpper\": \"60\",\n"
                  "      \"amount\": \"1000\"\n    }\n  }\n]");
}

TEST(PoolCallRow, KeepsTheKindsAndOrderOfTheArguments) {
    UniswapV3PoolCallsRowData row = worked_burn_row();
    row.data = Value::map();
    set_member(row.data, "one", Value::u64(1));
    set_member(row.data, "double", Value::f64(1.0));
    set_member(row.data, "neg", Value::integer(-33));
    const record::Bytes packed = record::to_msgpack(row);
    // The expected tail keeps each kind: 1 as a positive fixint, 1.0 as a float64 (0xcb), and -33
    // as an int8 (0xd0, then 0xdf as its two's-complement byte).
    const record::Bytes data = hex_bytes("83 a3 6f6e65 01 a6 646f75626c65 cb 3ff0000000000000 a3 6e6567 d0 df");
    // The data map is the row's last element, so its bytes must end the packed buffer.
    EXPECT_TRUE(std::equal(data.begin(), data.end(), packed.end() - data.size()));
    EXPECT_EQ(record::from_msgpack<UniswapV3PoolCallsRowData>(packed).value(), row);
    EXPECT_EQ(record::from_json<UniswapV3PoolCallsRowData>(record::to_json(row).value()).value(), row);

    // A repeated key keeps its first place and takes the last value.
    const std::string head =
        R"({"timestamp":"1970-01-01T00:00:00Z","block_number":1,"trace_index":0,"call_name":"swap",)"
        R"("from":"0x)" +
        repeat("11", 20) + R"(","data":)";
    const auto read = record::from_json<UniswapV3PoolCallsRowData>(head + R"({"b":1,"a":2,"b":3}})").value();
    EXPECT_EQ(record::to_json(read.data).value(), R"({"b":3,"a":2})");
    // JSON refuses a null data member, and the message gives the column of the null in the
    // one-line text. Msgpack nil behaves differently, as the binary test below shows.
    EXPECT_EQ(record::from_json<UniswapV3PoolCallsRowData>(head + "null}").error().text(),
              "invalid type: null, expected a map at line 1 column 151");
}

TEST(PoolCallRow, ReadsALargeArgumentObjectKeyByKey) {
    // 40,000 members, the first given again at the end: it keeps its place and takes the last value.
    std::string object = "{";
    // Each key k<i> is given the value i. Every member is followed by a comma, so the closing k0
    // entry needs no extra separator.
    for (int i = 0; i < 40000; ++i) object += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    object += "\"k0\":-1}";
    const std::string row = R"({"timestamp":"2024-01-01T00:00:00Z","block_number":1,"trace_index":0,"call_name":"x",)"
                            R"("from":"0x)" +
                            repeat("11", 20) + R"(","data":)" + object + "}";
    const auto read = record::from_json<UniswapV3PoolCallsRowData>(row).value();
    // The repeated k0 adds no member, so 40,001 entries read as 40,000 keys.
    ASSERT_EQ(read.data.map_size(), 40000u);
    EXPECT_EQ(read.data.value(0), Value::integer(-1));
    EXPECT_EQ(read.data.key(39999).text(), "k39999");
    const auto back = record::from_msgpack<UniswapV3PoolCallsRowData>(record::to_msgpack(read)).value();
    EXPECT_EQ(back.data, read.data);
}

TEST(PoolCallRow, ReadsAbsentArgumentsAndRefusesBinaryOnes) {
    record::Bytes packed = record::to_msgpack(worked_burn_row());
    // The map takes 40 bytes: 1 for 0x83, 14 for tickLower and "-60", 13 for tickUpper and "60",
    // and 12 for amount and "1000", each string counting one header byte.
    const std::size_t data_at = packed.size() - 40;  // the data map: 83 and its three members
    ASSERT_EQ(packed[data_at], 0x83);
    record::Bytes nil_data(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(data_at));
    // The map is replaced with msgpack nil (0xc0). The reader takes nil data as an empty map, not
    // as an error.
    nil_data.push_back(0xc0);
    EXPECT_EQ(record::from_msgpack<UniswapV3PoolCallsRowData>(nil_data).value().data, Value::map());
    record::Bytes bin_data = nil_data;
    // The last byte becomes a one-member map (0x81) with a one-character key and a binary value
    // (c4 01 00). Binary is refused because the data must hold JSON values.
    bin_data.back() = 0x81;
    for (std::uint8_t b : hex_bytes("a1 61 c4 01 00")) bin_data.push_back(b);
    EXPECT_EQ(record::from_msgpack<UniswapV3PoolCallsRowData>(bin_data).error().text(),
              "invalid type: byte array, expected any valid JSON value");
    record::Bytes int_key = nil_data;
    int_key.back() = 0x81;
    // The key is the positive fixint 7 and the value is 1. The read fails because map keys must be
    // strings.
    for (std::uint8_t b : hex_bytes("07 01")) int_key.push_back(b);
    EXPECT_EQ(record::from_msgpack<UniswapV3PoolCallsRowData>(int_key).error().text(),
              "invalid type: integer `7`, expected a string");
}

Value json(std::string_view text) { return record::from_json<Value>(text).value(); }

// A case that fails to fail returns "read", so it shows up plainly in the mismatch.
std::string read_failure(PoolCallKind kind, std::string_view arguments) {
    auto r = read_call_arguments(kind, json(arguments));
    return r.ok() ? "read" : r.error().message();
}

TEST(PoolCallArguments, ReadsWhatTheDecoderWrites) {
    // Mint arguments written as decimal strings become typed fields: a present recipient, signed
    // 32-bit ticks and a 128-bit amount.
    const MintCall mint = std::get<MintCall>(
        read_call_arguments(PoolCallKind::Mint,
                            json(R"({"recipient":"0x)" + repeat("11", 20) +
                                 R"(","tickLower":"-407010","tickUpper":"541540","amount":"1703339482550942"})"))
            .value());
    EXPECT_EQ(mint.recipient->bytes[0], 0x11);
    EXPECT_EQ(mint.tick_lower, -407010);
    EXPECT_EQ(mint.tick_upper, 541540);
    EXPECT_EQ(mint.amount, num::U128(1703339482550942ULL));

    // Burn also accepts plain numbers, keys in any order and an unknown nested member. The absent
    // recipient stays nullopt.
    const BurnCall burn = std::get<BurnCall>(
        read_call_arguments(PoolCallKind::Burn,
                            json(R"({"amount":0,"extra":{"x":[1]},"tickUpper":"60","tickLower":-60})"))
            .value());
    EXPECT_EQ(burn.recipient, std::nullopt);
    EXPECT_EQ(burn.tick_lower, -60);

    // A null recipient is accepted, zeroForOne may be 1, and amountSpecified may be signed hex:
    // "-0x10" reads as -16.
    const SwapCall swap = std::get<SwapCall>(
        read_call_arguments(PoolCallKind::Swap, json(R"({"recipient":null,"zeroForOne":1,"amountSpecified":"-0x10",)"
                                                     R"("sqrtPriceLimitX96":"4295128740"})"))
            .value());
    EXPECT_TRUE(swap.zero_for_one);
    EXPECT_EQ(swap.amount_specified, num::I256(-16));
    EXPECT_EQ(swap.sqrt_price_limit_x96, num::U256(4295128740ULL));

    // amount0Requested holds 2^128, one past the 128-bit range, and is kept as the maximum. The
    // same text as a Burn amount is refused in the failure cases below. amount1Requested uses a
    // binary prefix: 0b101 is 5.
    const CollectCall collect = std::get<CollectCall>(
        read_call_arguments(PoolCallKind::Collect,
                            json(R"({"tickLower":"8388608","tickUpper":"16777215","amount1Requested":"0b101",)"
                                 R"("amount0Requested":"340282366920938463463374607431768211456"})"))
            .value());
    EXPECT_EQ(collect.amount0_requested, num::U128::max());  // 2^128 is kept as 2^128 - 1
    EXPECT_EQ(collect.amount1_requested, num::U128(5));
    // Ticks at or above 2^23 wrap as 24-bit two's complement: 8388608 - 16777216 = -8388608, and
    // 16777215 - 16777216 = -1.
    EXPECT_EQ(collect.tick_lower, -8388608);
    EXPECT_EQ(collect.tick_upper, -1);
}

TEST(PoolCallArguments, ReadsTheNumberTexts) {
    struct Case {
        std::string_view amount;
        std::uint64_t value;
    };
    // Empty text and a bare 0x both read as zero, and underscores separate digits. The prefixes 0x
    // or 0X, 0o and 0b choose base 16, 8 and 2, and a plain JSON number is also accepted.
    const Case cases[] = {{"\"0\"", 0},        {"\"0x0\"", 0},   {"\"\"", 0},      {"\"0x\"", 0},   {"0", 0},
                          {"\"1_000\"", 1000}, {"\"0X1f\"", 31}, {"\"0o17\"", 15}, {"\"0b101\"", 5}};
    for (const Case& c : cases) {
        const auto burn = read_call_arguments(
            PoolCallKind::Burn, json(R"({"tickLower":0,"tickUpper":1,"amount":)" + std::string(c.amount) + "}"));
        EXPECT_EQ(std::get<BurnCall>(burn.value()).amount, num::U128(c.value)) << c.amount;
    }
    const auto amount_specified = [](std::string_view text) {
        return read_call_arguments(
            PoolCallKind::Swap,
            json(R"({"zeroForOne":true,"sqrtPriceLimitX96":0,"amountSpecified":)" + std::string(text) + "}"));
    };
    // A signed amount takes an optional sign: "+7" reads as 7 and a lone "-" reads as zero.
    EXPECT_EQ(std::get<SwapCall>(amount_specified("\"+7\"").value()).amount_specified, num::I256(7));
    EXPECT_EQ(std::get<SwapCall>(amount_specified("\"-\"").value()).amount_specified, num::I256(0));
    // -2^255 is accepted here, while +2^255 fails with a size error in the failure cases, because
    // the signed 256-bit range is one-sided.
    EXPECT_EQ(std::get<SwapCall>(
                  amount_specified("\"-57896044618658097711785492504343953926634992332820282019728792003956564819968\"")
                      .value())
                  .amount_specified,
              num::I256::min());
}

// A tick read from a JSON value held in memory, or the read's message.
std::string tick_of(std::string_view json_text) {
    const record::Value value = json(json_text);
    record::ValueReader r(value, record::ValueFlavor::json_value());
    std::int32_t tick = 0;
    auto st = I24Argument::read(r, tick);
    return st.ok() ? std::to_string(tick) : st.error().text();
}

TEST(PoolCallArguments, ReadsTicksAsTwentyFourBitValues) {
    struct Case {
        std::string_view json;
        std::string tick;
    };
    // 8388607 (2^23 - 1) is the largest positive tick, and 8388608 through 16777215 wrap to
    // negatives. 2^24 overflows and anything below -2^23 underflows. Texts follow the amount
    // rules. Type errors carry the 256-bit signed integer message.
    const Case cases[] = {
        {"-887272", "-887272"},
        {"\"-887272\"", "-887272"},
        {"\"-0xd89e8\"", "-887272"},
        {"\"1_000\"", "1000"},
        {"\"\"", "0"},
        {"\"-\"", "0"},
        {"\"0x\"", "0"},
        {"8388607", "8388607"},
        {"8388608", "-8388608"},
        {"16777215", "-1"},
        {"16777216", "Invalid overflow value for I24"},
        {"-8388609", "Invalid underflow value for I24"},
        {"\"12a\"", "digit 10 is out of range for base 10"},
        {"\" \"", "invalid digit:  "},
        {"\"\u00e9\"", "invalid digit: \u00e9"},
        {"1.0", "invalid type: floating point `1.0`, expected a 256 bit signed integer"},
        {"true", "invalid type: boolean `true`, expected a 256 bit signed integer"},
        {"null", "invalid type: null, expected a 256 bit signed integer"},
    };
    for (const Case& c : cases) EXPECT_EQ(tick_of(c.json), c.tick) << c.json;
}

TEST(PoolCallArguments, BadArgumentsFailWithTheReaderMessages) {
    const std::string too_big128 = "\"340282366920938463463374607431768211456\"";
    const std::string two_255 = "\"57896044618658097711785492504343953926634992332820282019728792003956564819968\"";
    struct Case {
        PoolCallKind kind;
        std::string arguments;
        std::string message;
    };
    // Unsigned amounts refuse negatives, floats, negative texts and values past their width: 2^128
    // for the 16-byte amount, and 0x1 followed by 64 zeros for the 32-byte one. zeroForOne values
    // 2 and 256 fail with different messages. Keys are case-sensitive. A repeated argument key is
    // refused here, unlike in the row's data map.
    const Case cases[] = {
        {PoolCallKind::Burn, R"({"tickLower":0,"tickUpper":1,"amount":-1})",
         "invalid type: integer `-1`, expected a 16 byte hex string"},
        {PoolCallKind::Burn, R"({"tickLower":0,"tickUpper":1,"amount":1.5})",
         "invalid type: floating point `1.5`, expected a 16 byte hex string"},
        {PoolCallKind::Burn, R"({"tickLower":0,"tickUpper":1,"amount":"-1"})",
         "invalid value: string \"-1\", expected a 16 byte hex string"},
        {PoolCallKind::Burn, R"({"tickLower":0,"tickUpper":1,"amount":)" + too_big128 + "}",
         "invalid value: string " + too_big128 + ", expected a 16 byte hex string"},
        {PoolCallKind::Collect,
         R"({"tickLower":0,"tickUpper":1,"amount1Requested":0,"amount0Requested":"0x1)" + repeat("0", 64) + "\"}",
         "invalid value: string \"0x1" + repeat("0", 64) + "\", expected a 32 byte hex string"},
        {PoolCallKind::Swap, R"({"zeroForOne":true,"sqrtPriceLimitX96":0,"amountSpecified":)" + two_255 + "}",
         "number does not fit in the integer size"},
        {PoolCallKind::Swap, R"({"zeroForOne":true,"sqrtPriceLimitX96":0,"amountSpecified":"12a"})",
         "digit 10 is out of range for base 10"},
        {PoolCallKind::Swap, R"({"zeroForOne":true,"sqrtPriceLimitX96":0,"amountSpecified":"1.5"})",
         "invalid digit: ."},
        {PoolCallKind::Swap, R"({"zeroForOne":true,"sqrtPriceLimitX96":0,"amountSpecified":true})",
         "invalid type: boolean `true`, expected a 256 bit signed integer"},
        {PoolCallKind::Swap, R"({"zeroForOne":2,"sqrtPriceLimitX96":0,"amountSpecified":0})",
         "Invalid value for zero_for_one: must be 0 or 1"},
        {PoolCallKind::Swap, R"({"zeroForOne":256,"sqrtPriceLimitX96":0,"amountSpecified":0})",
         "data did not match any variant of untagged enum ZeroForOneHelper"},
        {PoolCallKind::Swap, R"({"zeroForOne":"true","sqrtPriceLimitX96":0,"amountSpecified":0})",
         "data did not match any variant of untagged enum ZeroForOneHelper"},
        {PoolCallKind::Mint, R"({"tickLower":"-8388609","tickUpper":0,"amount":0})", "Invalid underflow value for I24"},
        {PoolCallKind::Mint, R"({"tickLower":16777216,"tickUpper":0,"amount":0})", "Invalid overflow value for I24"},
        {PoolCallKind::Mint, R"({"tickUpper":0})", "missing field `amount`"},
        {PoolCallKind::Mint, R"({"TickLower":0,"tickUpper":0,"amount":0})", "missing field `tickLower`"},
        {PoolCallKind::Collect, R"({"tickLower":0,"amount0Requested":0,"amount1Requested":0})",
         "missing field `tickUpper`"},
        {PoolCallKind::Swap, R"({"amountSpecified":0,"amountSpecified":1})", "duplicate field `amountSpecified`"},
        {PoolCallKind::Swap, "[1, true, 0, 0]",
         "invalid type: sequence, expected struct variant UniswapV3PoolCall::Swap"},
        {PoolCallKind::Swap, "null", "invalid type: null, expected struct variant UniswapV3PoolCall::Swap"},
    };
    // With only tickUpper given, Mint names amount rather than tickLower, so the order in which
    // missing fields are reported is pinned as well.
    for (const Case& c : cases) EXPECT_EQ(read_failure(c.kind, c.arguments), c.message) << c.arguments;
}

}  // namespace
}  // namespace ombrelix::data
