/*
 * Checks how LPTokenUniv3 is written and read in JSON and MessagePack. The liquidity big integer
 * is written as a list of 32-bit digits, least significant first. The tests cover the positional
 * and keyed MessagePack layouts and which malformed inputs are refused with which message. Every
 * test starts from the one fixed value token() builds and compares against it.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "ombrelix/record/record.hpp"
#include "ombrelix/uniswap_v3/lp_token_univ3_form.hpp"

namespace ombrelix::uniswap_v3 {
namespace {

using record::Bytes;

LPTokenUniv3 token() {
    // One value with a negative tick, a fractional fee growth and both a zero and a nonzero big
    // integer, so each encoding path is exercised.
    return LPTokenUniv3{"7", -887272, 60, num::BigUint(5), "pool_a", 1.5, 0.0, num::BigUint(), num::BigUint(9)};
}

// Gives "no error" for a successful read, so a missing refusal shows as a readable mismatch
// against the expected message.
std::string json_error(std::string_view json) {
    auto r = record::from_json<LPTokenUniv3>(json);
    return r ? "no error" : r.error().message;
}

TEST(LPTokenUniv3, BigIntegersAreShortestDigitLists) {
    struct Case {
        const char* liquidity;
        const char* digits;
    };
    // Base 2^32 digits: 2^32 is [0,1], 2^64 - 1 is two full digits, 2^64 needs a third, and zero
    // is the empty list with no digits at all.
    const Case cases[] = {
        {"0", "[]"},
        {"4294967296", "[0,1]"},
        {"18446744073709551615", "[4294967295,4294967295]"},
        {"18446744073709551616", "[0,0,1]"},
    };
    for (const Case& c : cases) {
        LPTokenUniv3 t = token();
        t.liquidity = *num::BigUint::parse(c.liquidity);
        const std::string json = record::to_json(t).value();
        EXPECT_NE(json.find(std::string("\"liquidity\":") + c.digits), std::string::npos) << json;
        EXPECT_EQ(*record::from_json<LPTokenUniv3>(json), t);
    }
    std::string json = record::to_json(token()).value();
    const auto at = json.find("\"liquidity\":[5]");
    ASSERT_NE(at, std::string::npos);
    // "\"liquidity\":[5]" is 15 characters. A trailing zero digit is accepted on reading and
    // changes nothing.
    EXPECT_EQ(record::from_json<LPTokenUniv3>(json.replace(at, 15, "\"liquidity\":[5,0]"))->liquidity, num::BigUint(5));
    // replace mutated json in place, so the span at `at` is now the 17 characters written just
    // before. A digit of 2^32 does not fit 32 bits and is refused.
    EXPECT_EQ(json_error(json.replace(at, 17, "\"liquidity\":[4294967296]")),
              "invalid value: integer `4294967296`, expected u32");
}

TEST(LPTokenUniv3, MessagePackLayouts) {
    const Bytes compact = record::to_msgpack(token());
    EXPECT_EQ(compact[0], 0x99);
    EXPECT_EQ(*record::from_msgpack<LPTokenUniv3>(compact), token());
    // The positional layout is a nine-element array, so dropping the last field's two bytes and
    // rewriting the header byte gives an array the reader sees as eight long, as the error text
    // names.
    Bytes eight(compact.begin(), compact.end() - 2);  // without tokens_owed_1, [9]
    eight[0] = 0x98;
    EXPECT_EQ(record::from_msgpack<LPTokenUniv3>(eight).error().message,
              "invalid length 8, expected struct LPTokenUniv3 with 9 elements");
    // The named layout writes a map keyed by field names, starting with token_id, and reads back
    // to the same value.
    const Bytes keyed = record::to_msgpack(token(), record::MsgpackLayout{.named = true});
    EXPECT_EQ(Bytes(keyed.begin(), keyed.begin() + 10), (Bytes{0x89, 0xa8, 't', 'o', 'k', 'e', 'n', '_', 'i', 'd'}));
    EXPECT_EQ(*record::from_msgpack<LPTokenUniv3>(keyed), token());
    // Ticks are the smallest integers; fee growths float 64.
    EXPECT_EQ(Bytes(compact.begin() + 3, compact.begin() + 8), (Bytes{0xd2, 0xff, 0xf2, 0x76, 0x18}));
}

TEST(LPTokenUniv3, ReadingRules) {
    const std::string json = record::to_json(token()).value();
    // An unknown key is skipped on reading.
    EXPECT_EQ(*record::from_json<LPTokenUniv3>("{\"owner\":1," + json.substr(1)), token());
    const std::string without_lower =
        json.substr(0, json.find(",\"tick_lower\"")) + json.substr(json.find(",\"tick_upper\""));
    EXPECT_EQ(json_error(without_lower), "missing field `tick_lower`");
    EXPECT_EQ(json_error("{\"token_id\":\"1\"," + json.substr(1)), "duplicate field `token_id`");
    // The positional JSON array form is also read, and it must hold all nine fields.
    EXPECT_EQ(json_error(R"(["1",0,0,[],"p",0.0,0.0,[]])"),
              "invalid length 8, expected struct LPTokenUniv3 with 9 elements");
    // An integer fee growth reads as a double and is written back as float 64.
    std::string integral = json;
    // Swaps the fee growth 1.5 for the bare integer 3.
    integral.replace(integral.find("1.5"), 3, "3");
    const LPTokenUniv3 read = *record::from_json<LPTokenUniv3>(integral);
    EXPECT_EQ(read.fee_growth_inside_0_last_x128, 3.0);
    const Bytes packed = record::to_msgpack(read);
    const Bytes three = {0xcb, 0x40, 0x08, 0, 0, 0, 0, 0, 0};
    // The float 64 encoding of 3.0 is searched for anywhere in the output rather than at a fixed
    // offset.
    EXPECT_NE(std::search(packed.begin(), packed.end(), three.begin(), three.end()), packed.end());
}

}  // namespace
}  // namespace ombrelix::uniswap_v3
