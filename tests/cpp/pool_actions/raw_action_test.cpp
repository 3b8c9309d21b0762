// Raw pool actions: their written form, their readers in every source format, and the payload registry.
#include <gtest/gtest.h>

#include "action_formats.hpp"
#include "ombrelix/simulator/open_families.hpp"
#include "ombrelix/uniswap_v3/actions/raw_uniswap_v3_action.hpp"
#include "ombrelix/uniswap_v3/actions/user_uniswap_v3_action.hpp"

namespace ombrelix::uniswap_v3::testing {
namespace {

const core::EthAddr kOwner{{0xab, 0xcd, 0xef, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 0xff}};
// The lower-case, 0x-prefixed text that the writer gives kOwner, as WrittenForm checks; the burn
// case in ReadsInEveryFormat reads the same address from upper-case hex without the prefix.
constexpr std::string_view kOwnerHex = "0xabcdef030405060708090a0b0c0d0e0f101112ff";
// A swap amount in quotes that reads with a leading minus but fails with "overflow" without one,
// and that WrittenActionsReadBack writes and reads back unchanged.
const std::string kTwoTo255 = "57896044618658097711785492504343953926634992332820282019728792003956564819968";

// `amount` is spliced in verbatim, so the caller picks a JSON number ("1000") or a quoted string
// (R"("1000")"); no token_id key is written, so the reader must treat it as absent.
std::string raw_mint(std::string_view amount) {
    return R"({"name":"raw_mint","args":{"tick_lower":-60,"tick_upper":60,"amount":)" + std::string(amount) + "}}";
}
// Only zero_for_one and the amount are written; from and sqrt_price_limit_x96 are left out to test
// their defaults.
std::string raw_swap(std::string_view amount_specified) {
    return R"({"name":"raw_swap","args":{"zero_for_one":true,"amount_specified":)" + std::string(amount_specified) +
           "}}";
}

// The action that raw_mint() texts should read to: no sender, range (-60, 60), no token id;
// `liquidity` must parse as a U128, since the parse result is dereferenced.
RawUniswapV3Action mint_of(const char* liquidity) {
    return RawMint{std::nullopt, {-60, 60}, {*U128::parse(liquidity)}, std::nullopt};
}
// The action that raw_swap() texts should read to: no sender, zero_for_one true, no price limit;
// `amount_specified` must parse as an I256.
RawUniswapV3Action swap_of(const std::string& amount_specified) {
    return RawSwap{std::nullopt, true, {*I256::parse(amount_specified)}, std::nullopt};
}

// Absent optionals are dropped from a swap's args, but a mint still writes "token_id":null;
// 128-bit and 256-bit amounts are written as decimal strings, U128::max in full.
TEST(RawAction, WrittenForm) {
    EXPECT_EQ(record::to_json(swap_of("-2500000")).value(),
              R"({"name":"raw_swap","args":{"zero_for_one":true,"amount_specified":"-2500000"}})");
    EXPECT_EQ(record::to_json(mint_of("1000")).value(),
              R"({"name":"raw_mint","args":{"tick_lower":-60,"tick_upper":60,"amount":"1000","token_id":null}})");
    // Collect's requested amounts are written as amount_0_requested and amount_1_requested next to
    // the range.
    const RawUniswapV3Action collect = RawCollect{kOwner, {-60, 60}, AmountRequested{{U128(7u)}, {U128::max()}}};
    EXPECT_EQ(record::to_json(collect).value(),
              R"({"name":"raw_collect","args":{"from":")" + std::string(kOwnerHex) +
                  R"(","tick_lower":-60,"tick_upper":60,"amount_0_requested":"7",)"
                  R"("amount_1_requested":"340282366920938463463374607431768211455"}})");
    // MessagePack: the arguments are a map here too, and the address its 20 bytes.
    const RawUniswapV3Action swap = RawSwap{kOwner, false, {I256(5)}, SimUint160Config{U160(9u)}};
    // Reading the packed bytes back as a generic Value exposes the envelope's layout without going
    // through the action's own reader.
    const auto packed = record::from_msgpack<record::Value>(record::to_msgpack(swap));
    ASSERT_TRUE(packed.ok());
    // The packed envelope is a sequence with the arguments at item 1, not an object keyed by
    // "name" and "args" as in JSON.
    const record::Value& args = packed->items().at(1);
    ASSERT_TRUE(args.is_map());
    // Four entries, because this swap sets both `from` and the price limit.
    EXPECT_EQ(args.map_size(), 4u);
    EXPECT_EQ(args.find("from")->kind(), record::Kind::Bytes);
    // A Bytes value's text() holds its raw bytes, so a size of 20 shows the address was packed as
    // bytes rather than as the 42-character hex string.
    EXPECT_EQ(args.find("from")->text().size(), 20u);
    EXPECT_EQ(swap.debug_text(),
              "RawSwap { from: Some(EthAddr(" + std::string(kOwnerHex) +
                  ")), zero_for_one: false, amount_specified: SimInt256Config(5), sqrt_price_limit_x96: "
                  "Some(SimUint160Config(9)) }");
}

// The cases cover amounts as JSON numbers, decimal strings, 0x hex with either digit case and
// underscores, "--5" reading as -5, unknown keys being ignored, keys in any order, the two-element
// [name, args] array, and explicit nulls for optionals.
TEST(RawAction, ReadsInEveryFormat) {
    const std::vector<std::pair<std::string, RawUniswapV3Action>> cases = {
        {raw_mint("1000"), mint_of("1000")},
        {raw_mint(R"("1000")"), mint_of("1000")},
        {raw_mint(R"("0x3e8")"), mint_of("1000")},
        {raw_mint(R"("1_000")"), mint_of("1000")},
        {raw_mint(R"("0xFF")"), mint_of("255")},
        {R"({"args":{"tick_upper":60,"amount":"1000","extra":[1],"tick_lower":-60},"other":{},"name":"raw_mint"})",
         mint_of("1000")},
        {R"(["raw_mint",{"tick_lower":-60,"tick_upper":60,"amount":1000,"token_id":null}])", mint_of("1000")},
        {raw_swap(R"("-0x10")"), swap_of("-16")},
        {raw_swap(R"("--5")"), swap_of("-5")},
        {raw_swap("-9223372036854775808"), swap_of("-9223372036854775808")},
        {raw_swap(R"("-)" + kTwoTo255 + R"(")"), swap_of("-" + kTwoTo255)},
        {R"({"name":"raw_swap","args":{"from":null,"zero_for_one":true,"amount_specified":"1","sqrt_price_limit_x96":null}})",
         swap_of("1")},
        {R"({"name":"raw_burn","args":{"from":"ABCDEF030405060708090A0B0C0D0E0F101112FF","tick_lower":1,"tick_upper":2,"amount":"3"}})",
         RawBurn{kOwner, {1, 2}, {U128(3u)}}},
        {R"({"name":"raw_mint","args":{"token_id":"lp-1","tick_lower":1,"tick_upper":2,"amount":"3"}})",
         RawMint{std::nullopt, {1, 2}, {U128(3u)}, core::SharedStr("lp-1")}},
        {R"({"name":"raw_collect","args":{"tick_lower":1,"tick_upper":2,"amount_1_requested":0,"amount_0_requested":"0x0"}})",
         RawCollect{std::nullopt, {1, 2}, {}}},
    };
    // Each case is read in all four formats, once as written and once with args before name;
    // args_first returns the array form unchanged because it does not start with {"name":.
    for (Format f : kFormats) {
        for (const auto& [name_first, expected] : cases) {
            for (const std::string& json : {name_first, args_first(name_first)}) {
                auto read = read_as<RawUniswapV3Action>(f, json);
                ASSERT_TRUE(read.ok()) << format_name(f) << " " << json << ": " << read.error();
                EXPECT_EQ(*read, expected) << format_name(f) << " " << json;
            }
        }
    }
}

// A negative JSON number is rejected as an amount for a mint but accepted for a swap down to
// -9223372036854775808, while 9223372036854775808 as a bare number fails; inside quotes, the error
// comes from the digit parser instead.
TEST(RawAction, ReadingErrors) {
    // The error seen when a JSON value is neither an accepted string nor an accepted number.
    const std::string no_variant = "data did not match any variant of untagged enum StringOrNumber";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {raw_mint(R"("-1")"), "invalid digit: -"},
        {raw_mint("1.5"), no_variant},
        {raw_mint("-1"), no_variant},
        {raw_mint("true"), no_variant},
        {raw_mint(R"("")"), "cannot parse integer from empty string"},
        {raw_mint(R"("0x")"), "cannot parse integer from empty string"},
        {raw_mint(R"("0x0x10")"), "digit 33 is out of range for base 16"},
        {raw_mint(R"("0X10")"), "digit 33 is out of range for base 10"},
        {raw_mint(R"("0xg")"), "digit 16 is out of range for base 16"},
        {raw_mint(R"("1é")"), "invalid digit: é"},
        {raw_mint(R"("340282366920938463463374607431768211456")"), "the value is too large to fit the target type"},
        {raw_swap(R"(")" + kTwoTo255 + R"(")"), "overflow"},
        {raw_swap(R"("-")"), "cannot parse integer from empty string"},
        {raw_swap("9223372036854775808"), no_variant},
        {R"({"name":"raw_collect","args":{"tick_lower":1,"tick_upper":2,"amount_1_requested":"1"}})",
         "missing field `amount_0_requested`"},
        {R"({"name":"raw_mint","args":{"tick_upper":2}})", "missing field `amount`"},
        {R"({"args":{"tick_upper":2},"name":"raw_mint"})", "missing field `amount`"},
        {R"({"name":"raw_mint","args":{"tick_lower":1,"amount":"1"}})", "missing field `tick_upper`"},
        {R"({"name":"raw_mint","args":{"tick_lower":1,"tick_lower":1,"tick_upper":2,"amount":"1"}})",
         "duplicate field `tick_lower`"},
        {R"({"name":"raw_mint","args":{"tick_lower":1.0,"tick_upper":2,"amount":"1"}})",
         "invalid type: floating point `1.0`, expected i32"},
        {R"({"name":"raw_mint","args":{"tick_lower":2147483648,"tick_upper":2,"amount":"1"}})",
         "invalid value: integer `2147483648`, expected i32"},
        {R"({"name":"raw_burn","args":{"from":"0x01","from":"0x02"}})", "Invalid string length"},
        {R"({"name":"raw_swap","args":{"zero_for_one":true,"zero_for_one":true}})", "duplicate field `zero_for_one`"},
        {R"({"name":"raw_swap","args":{"amount_specified":"1"}})", "missing field `zero_for_one`"},
        {R"({"name":"raw_swap","args":{"zero_for_one":1,"amount_specified":"1"}})",
         "invalid type: integer `1`, expected a boolean"},
        {R"({"name":"raw_swap","args":[true,"1"]})",
         "invalid type: sequence, expected struct variant RawUniswapV3Action::RawSwap"},
        {R"({"name":"raw_mint","args":"x"})",
         R"(invalid type: string "x", expected struct variant RawUniswapV3Action::RawMint)"},
        {R"({"name":"mint","args":{}})",
         "unknown variant `mint`, expected one of `raw_mint`, `raw_burn`, `raw_swap`, `raw_collect`"},
        {R"({"name":"raw_burn"})", "missing field `args`"},
        {R"({"args":{}})", "missing field `name`"},
        {R"({"name":"raw_burn","args":{"tick_lower":1,"tick_upper":2,"amount":"1"},"name":"raw_burn"})",
         "duplicate field `name`"},
        {"[]", "invalid length 0, expected adjacently tagged enum RawUniswapV3Action"},
        {R"(["raw_burn"])", "invalid length 1, expected adjacently tagged enum RawUniswapV3Action"},
        {"true", "invalid type: boolean `true`, expected adjacently tagged enum RawUniswapV3Action"},
    };
    // "args" before "name" fails the same way.
    for (Format f : kFormats)
        for (const auto& [name_first, error] : cases)
            for (const std::string& json : {name_first, args_first(name_first)})
                EXPECT_EQ(error_as<RawUniswapV3Action>(f, json), error) << format_name(f) << " " << json;
}

// The burn is variant index 1, so `burn` reads as a RawBurn from MessagePack and Python, while
// YAML reports "4" as an unknown name.
TEST(RawAction, IntegerNamesAndKeys) {
    expect_integer_names<RawUniswapV3Action>(
        "unknown variant `4`, expected one of `raw_mint`, `raw_burn`, `raw_swap`, `raw_collect`",
        R"({"name":1,"args":{"tick_lower":1,"tick_upper":2,"amount":"3"}})");
    // A raw swap's own keys may be given by position where a source has integer keys.
    {
        // Keys 1 and 2 land on zero_for_one and amount_specified; key 9 matches no field and is
        // skipped, so the result equals swap_of("-7") with no `from` and no limit.
        record::Value args = record::Value::map();
        args.push_entry(record::Value::u64(1), record::Value::boolean(true));
        args.push_entry(record::Value::u64(2), record::Value::str("-7"));
        args.push_entry(record::Value::u64(9), record::Value::str("ignored"));
        record::Value envelope = record::Value::map();
        envelope.push_entry(record::Value::str("name"), record::Value::str("raw_swap"));
        envelope.push_entry(record::Value::str("args"), std::move(args));
        // Only these two formats take a Value directly; a JSON or YAML text would need the JSON
        // text, which cannot hold integer keys.
        for (Format f : {Format::MsgPack, Format::Python}) {
            auto swap = read_as<RawUniswapV3Action>(f, envelope);
            ASSERT_TRUE(swap.ok()) << format_name(f) << ": " << swap.error();
            EXPECT_EQ(*swap, swap_of("-7"));
        }
    }
}

// Edge values: ticks at ±887272, a reversed range (600, -600) that reading must not reorder, an
// empty token id that must not turn into null, and the U128 and U160 maxima.
TEST(RawAction, WrittenActionsReadBack) {
    const std::vector<RawUniswapV3Action> actions = {
        mint_of("1000"),
        RawMint{kOwner, {-887272, 887272}, {U128::max()}, core::SharedStr("")},
        RawBurn{kOwner, {600, -600}, {U128(1u)}},
        swap_of("-" + kTwoTo255),
        RawSwap{kOwner, false, {I256(5)}, SimUint160Config{U160::max()}},
        RawCollect{std::nullopt, {0, 10}, {{U128(7u)}, {U128(9u)}}},
    };
    for (Format f : kFormats) {
        for (const auto& action : actions) {
            auto back = round_trip(f, action);
            ASSERT_TRUE(back.ok()) << format_name(f) << " " << action.debug_text() << ": " << back.error();
            EXPECT_EQ(*back, action) << format_name(f) << " " << action.debug_text();
        }
    }
}

// A request's payload in the registry's tagged form.
struct TaggedPayload {
    // These record_read and record_write overloads let record::to_json and read_as handle the
    // wrapper, and each delegates to the registry's simulator::TaggedPayload.
    std::unique_ptr<simulator::TxRequestPayload> payload;
};
record::Status record_read(record::Reader& r, TaggedPayload& out) {
    return simulator::TaggedPayload::read(r, out.payload);
}
void record_write(record::Writer& w, const TaggedPayload& in) { simulator::TaggedPayload::write(w, in.payload); }

// The registry's form is an object with a single key, the action type, whose value is the action's
// own envelope.
TEST(RawAction, TransactionPayload) {
    const TaggedPayload tagged{simulator::make_payload(swap_of("-2500000"))};
    const std::string json = record::to_json(tagged).value();
    EXPECT_EQ(
        json,
        R"({"RawUniswapV3Action":{"name":"raw_swap","args":{"zero_for_one":true,"amount_specified":"-2500000"}}})");
    for (Format f : kFormats) {
        auto read = read_as<TaggedPayload>(f, json);
        ASSERT_TRUE(read.ok()) << format_name(f) << ": " << read.error();
        // get_if gives null when the payload holds another action type, and the ASSERT_NE below
        // reports that.
        const auto* raw = read->payload->get_if<RawUniswapV3Action>();
        ASSERT_NE(raw, nullptr) << format_name(f);
        EXPECT_EQ(*raw, swap_of("-2500000"));
        // An error inside the tagged payload comes through with the action reader's own message
        // and no prefix from the registry.
        EXPECT_EQ(error_as<TaggedPayload>(f, R"({"RawUniswapV3Action":{"name":"raw_swap","args":{}}})"),
                  "missing field `zero_for_one`");
        // A user-level swap reads through the same registry under its own tag, with only
        // amount0_in given.
        auto user = read_as<TaggedPayload>(f, R"({"PyUniswapV3Action":{"name":"swap","args":{"amount0_in":1}}})");
        ASSERT_TRUE(user.ok()) << format_name(f) << ": " << user.error();
        EXPECT_NE(user->payload->get_if<PyUniswapV3Action>(), nullptr);
    }
}

}  // namespace
}  // namespace ombrelix::uniswap_v3::testing
