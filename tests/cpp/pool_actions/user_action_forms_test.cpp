// User-level pool actions: which alternative each set of argument keys selects, the reader's errors, and
// the written form, in every source format.
#include <gtest/gtest.h>

#include "action_formats.hpp"
#include "ombrelix/uniswap_v3/actions/user_uniswap_v3_action.hpp"

namespace ombrelix::uniswap_v3::testing {
namespace {

// Builds a name-first action text; for example, name swap with args "amount0_in":1 gives
// {"name":"swap","args":{"amount0_in":1}}.
std::string action(std::string_view name, std::string_view args) {
    return R"({"name":")" + std::string(name) + R"(","args":{)" + std::string(args) + "}}";
}

// What an action reads as, by its debug text: the alternatives each group took and their values.
TEST(PyActionForms, AlternativesByKeys) {
    // Tick bounds shared by most cases; tick is the debug text they read to.
    const std::string range = R"("tick_lower":-60,"tick_upper":60)";
    const std::string tick = "Tick { tick: PrefixTick { tick_lower: -60, tick_upper: 60 } }";
    // Each args set holds keys for several alternatives, and the expected text shows which one
    // wins. In mint, "amount":true fails as a decimal, so Amount0 is taken; without amount1_min
    // the desired group fails and Amount1 is taken. Burn prefers tick bounds over prices unless a
    // bound is 10.0 or "10", prefers amount over amount_ratio, and ignores the capitalised
    // "Amount0". Swap takes Amount0In over Amount1Out and price_limit over a null sqrt limit, and
    // it reads "0xff", "255" and 255 alike.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {action("mint", range + R"(,"amount":1.5)"),
         "Mint { from: None, tick: " + tick +
             ", amount: Amount { amount: AmountConfig(Normal(1.5)) }, token_id: None }"},
        {action("mint", range + R"(,"amount":true,"amount0":2,"token_id":"lp","from":null)"),
         "Mint { from: None, tick: " + tick +
             R"(, amount: Amount0 { amount0: AmountConfig(Normal(2)) }, token_id: Some(SharedStr("lp")) })"},
        {action("mint", range + R"(,"amount0_desired":1,"amount1_desired":2,"amount0_min":0,"amount1":5)"),
         "Mint { from: None, tick: " + tick +
             ", amount: Amount1 { amount1: AmountConfig(Normal(5)) }, token_id: None }"},
        {action("mint", range + R"(,"amount0_desired":1,"amount1_desired":2,"amount0_min":0,"amount1_min":"0.5")"),
         "Mint { from: None, tick: " + tick +
             ", amount: AmountDesired { amount0_desired: AmountConfig(Normal(1)), amount1_desired: "
             "AmountConfig(Normal(2)), amount0_min: AmountConfig(Normal(0)), amount1_min: AmountConfig(Normal(0.5)) }, "
             "token_id: None }"},
        {action("burn", range + R"(,"price_lower":1,"price_upper":2,"amount":3,"amount_ratio":0.5,"token_id":"x")"),
         "Burn { from: None, tick: " + tick + ", amount: Amount { amount: AmountConfig(Normal(3)) } }"},
        {action("burn",
                R"("tick_lower":10.0,"tick_upper":60,"price_lower":"0.5","price_upper":2,"amount_ratio":"NaN")"),
         "Burn { from: None, tick: Price { price_lower: AmountConfig(Normal(0.5)), price_upper: "
         "AmountConfig(Normal(2)) "
         "}, amount: AmountRatio { amount_ratio: AmountRatioConfig(NaN) } }"},
        {action(
             "burn",
             R"("tick_lower":"10","tick_upper":60,"price_lower":"0.5","price_upper":2,"Amount0":1,"amount1":"1000.5")"),
         "Burn { from: None, tick: Price { price_lower: AmountConfig(Normal(0.5)), price_upper: "
         "AmountConfig(Normal(2)) "
         "}, amount: Amount1 { amount1: AmountConfig(Normal(1000.5)) } }"},
        {action("swap", R"("amount1_out":"2.5","amount0_in":1)"),
         "Swap { from: None, limit: None, amount: Amount0In { amount0_in: AmountConfig(Normal(1)) } }"},
        {action("swap", R"("sqrt_price_limit_x96":null,"price_limit":1900,"amount0_out":1)"),
         "Swap { from: None, limit: PriceLimit { price_limit: AmountConfig(Normal(1900)) }, amount: Amount0Out { "
         "amount0_out: AmountConfig(Normal(1)) } }"},
        {action("swap", R"("sqrt_price_limit_x96":"0xff","amount1_in":1000.5)"),
         "Swap { from: None, limit: SqrtPriceLimitX96 { sqrt_price_limit_x96: SimUint160Config(255) }, amount: "
         "Amount1In { amount1_in: AmountConfig(Normal(1000.5)) } }"},
        {action("swap", R"("sqrt_price_limit_x96":"255","amount1_in":"1000.5")"),
         "Swap { from: None, limit: SqrtPriceLimitX96 { sqrt_price_limit_x96: SimUint160Config(255) }, amount: "
         "Amount1In { amount1_in: AmountConfig(Normal(1000.5)) } }"},
        {action("swap", R"("sqrt_price_limit_x96":255,"amount1_out":"nan")"),
         "Swap { from: None, limit: SqrtPriceLimitX96 { sqrt_price_limit_x96: SimUint160Config(255) }, amount: "
         "Amount1Out { amount1_out: AmountConfig(NaN) } }"},
        {action("collect", range + R"(,"amount0":1,"amount1":2,"amount_ratio_0":0.5,"amount_ratio_1":0.5)"),
         "Collect { from: None, tick: " + tick +
             ", amount: Normal { amount0: AmountConfig(Normal(1)), amount1: AmountConfig(Normal(2)) } }"},
        {R"({"args":{"from":"0xABCDEF030405060708090A0B0C0D0E0F101112FF","amount0_in":1},"extra":1,"name":"swap"})",
         "Swap { from: Some(EthAddr(0xabcdef030405060708090a0b0c0d0e0f101112ff)), limit: None, amount: Amount0In { "
         "amount0_in: AmountConfig(Normal(1)) } }"},
        {R"(["swap",{"from":"abcdef030405060708090a0b0c0d0e0f101112ff","amount0_in":1}])",
         "Swap { from: Some(EthAddr(0xabcdef030405060708090a0b0c0d0e0f101112ff)), limit: None, amount: Amount0In { "
         "amount0_in: AmountConfig(Normal(1)) } }"},
    };
    // Every case is read in each source format listed in kFormats.
    for (Format f : kFormats) {
        for (const auto& [name_first, expected] : cases) {
            // Both key orders are tried. The last two cases also show that an extra top-level key
            // is ignored, that a two-element array of name and args is accepted, and that a from
            // address reads with or without 0x and in either letter case.
            for (const std::string& json : {name_first, args_first(name_first)}) {
                auto read = read_as<PyUniswapV3Action>(f, json);
                // ASSERT stops at the first unreadable case, so the comparison below never
                // dereferences a failed read.
                ASSERT_TRUE(read.ok()) << format_name(f) << " " << json << ": " << read.error();
                // debug_text prints every field, so a different alternative or value changes the
                // text.
                EXPECT_EQ(read->debug_text(), expected) << format_name(f) << " " << json;
            }
        }
    }
}

TEST(PyActionForms, ReadingErrors) {
    const std::string range = R"("tick_lower":-60,"tick_upper":60)";
    // Shape errors at the top level: names are case-sensitive, raw_mint is not a user action, args
    // must be an object rather than a sequence, name and args are each required once, and a bare
    // string or a one-element array is rejected.
    const std::string untagged = "data did not match any variant of untagged enum ";
    // When no alternative in an untagged group fits, only the group's name is reported. Empty args
    // or a tick_lower of 1.5 therefore report the tick group, and a repeated amount in burn
    // reports the burn amount group. A bad price_limit names the Decimal. One above the
    // U160::max() written in written_actions is too large. A second from is a duplicate field.
    // Address text fails on length (including an upper-case 0X prefix), on an odd digit count, or
    // on a bad character with its position.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {action("mint", range + R"(,"amount0_desired":1,"amount1_desired":2,"amount0_min":0)"),
         untagged + "PyUniswapV3MintAmount"},
        {action("mint", R"("tick_lower":1,"price_upper":2,"amount":1)"), untagged + "PyUniswapV3Ticks"},
        {action("mint", R"("tick_lower":1.5,"tick_upper":10,"amount":1)"), untagged + "PyUniswapV3Ticks"},
        {action("mint", ""), untagged + "PyUniswapV3Ticks"},
        {action("burn", range), untagged + "PyUniswapV3BurnAmount"},
        {action("burn", range + R"(,"amount":true)"), untagged + "PyUniswapV3BurnAmount"},
        {action("burn", range + R"(,"amount":1,"amount":2)"), untagged + "PyUniswapV3BurnAmount"},
        {action("collect", range + R"(,"amount0":1,"amount_ratio_0":1)"), untagged + "PyUniswapV3CollectAmount"},
        {action("swap", R"("amount0":1)"), untagged + "PyUniswapV3SwapAmount"},
        {action("swap", R"("price_limit":true)"),
         "invalid type: boolean `true`, expected a Decimal type representing a fixed-point number"},
        {action("swap", R"("price_limit":"1.2.3","amount0_in":1)"),
         R"(invalid value: string "1.2.3", expected a Decimal type representing a fixed-point number)"},
        {action("swap", R"("sqrt_price_limit_x96":-1,"amount0_in":1)"), untagged + "StringOrNumber"},
        {action("swap", R"("sqrt_price_limit_x96":"1461501637330902918203684832716283019655932542976","amount0_in":1)"),
         "the value is too large to fit the target type"},
        {action("swap", R"("from":"0x01","from":"0x02")"), "Invalid string length"},
        {action("swap", R"("from":null,"from":null,"amount0_in":1)"), "duplicate field `from`"},
        {action("swap", R"("from":"abcdef030405060708090a0b0c0d0e0f101112f","amount0_in":1)"), "Odd number of digits"},
        {action("swap", R"("from":"0xabcdef030405060708090a0b0c0d0e0f10111g12","amount0_in":1)"),
         "Invalid character 'g' at position 37"},
        {action("swap", R"("from":"0XABCDEF030405060708090A0B0C0D0E0F101112FF","amount0_in":1)"),
         "Invalid string length"},
        {action("swap", R"("from":5,"amount0_in":1)"),
         "invalid type: integer `5`, expected 20 bytes, represented as a hex string of length 40, an array of u8, or "
         "raw bytes"},
        {action("mint", range + R"(,"amount":1,"token_id":{"a":1})"), "invalid type: map, expected a string"},
        {R"({"name":"Mint","args":{}})", "unknown variant `Mint`, expected one of `mint`, `burn`, `swap`, `collect`"},
        {R"({"name":"raw_mint","args":{}})",
         "unknown variant `raw_mint`, expected one of `mint`, `burn`, `swap`, `collect`"},
        {R"({"name":"swap","args":[{"amount0_in":1}]})",
         "invalid type: sequence, expected struct variant PyUniswapV3Action::Swap"},
        {R"({"args":[],"name":"collect"})",
         "invalid type: sequence, expected struct variant PyUniswapV3Action::Collect"},
        {R"({"name":"swap"})", "missing field `args`"},
        {R"({"args":{}})", "missing field `name`"},
        {"{}", "missing field `name`"},
        {R"({"args":{},"args":{}})", "duplicate field `args`"},
        {R"(["swap"])", "invalid length 1, expected adjacently tagged enum PyUniswapV3Action"},
        {R"("swap")", R"(invalid type: string "swap", expected adjacently tagged enum PyUniswapV3Action)"},
    };
    // "args" before "name" fails the same way.
    for (Format f : kFormats)
        for (const auto& [name_first, error] : cases)
            for (const std::string& json : {name_first, args_first(name_first)})
                EXPECT_EQ(error_as<PyUniswapV3Action>(f, json), error) << format_name(f) << " " << json;
}

// An integer in place of the name string is checked through the shared helper, against the
// unknown-variant message that lists the four names.
TEST(PyActionForms, IntegerNames) {
    expect_integer_names<PyUniswapV3Action>("unknown variant `4`, expected one of `mint`, `burn`, `swap`, `collect`",
                                            R"({"name":1,"args":{"tick_lower":1,"tick_upper":2,"amount":3}})");
}

// Parses text as a Decimal and dereferences it without a check, so each literal must parse; "NaN"
// and "-0.5" are accepted, and "1.50" keeps its trailing zero when written.
num::AmountConfig amount(const char* text) { return {*num::Decimal::from_str(text)}; }
AmountRatioConfig ratio(const char* text) { return {*num::Decimal::from_str(text)}; }

// These bytes are the from address that the texts write as 40 lower-case hex digits after 0x.
const core::EthAddr kOwner{{0xab, 0xcd, 0xef, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 0xff}};

// Built once on the first call and shared by both writing tests. Each pair is the exact text
// to_json produces: amounts, ratios and limits appear as strings, an absent from or token_id is
// left out, an empty token_id is still written, tick or price keys come before amount keys, and
// U160::max() appears as its full decimal string.
const std::vector<std::pair<PyUniswapV3Action, std::string>>& written_actions() {
    static const std::vector<std::pair<PyUniswapV3Action, std::string>> actions = {
        {user_action::Burn{std::nullopt, ticks::Tick{{-60, 60}}, burn_amount::AmountRatio{ratio("0.25")}},
         R"({"name":"burn","args":{"tick_lower":-60,"tick_upper":60,"amount_ratio":"0.25"}})"},
        {user_action::Mint{std::nullopt, ticks::Price{amount("1.50"), amount("2")}, mint_amount::Amount{amount("NaN")},
                           std::nullopt},
         R"({"name":"mint","args":{"price_lower":"1.50","price_upper":"2","amount":"NaN"}})"},
        {user_action::Mint{kOwner, ticks::Tick{{0, 10}},
                           mint_amount::AmountDesired{amount("1"), amount("2"), amount("0"), amount("-0.5")},
                           core::SharedStr("")},
         R"({"name":"mint","args":{"from":"0xabcdef030405060708090a0b0c0d0e0f101112ff","tick_lower":0,"tick_upper":10,)"
         R"("amount0_desired":"1","amount1_desired":"2","amount0_min":"0","amount1_min":"-0.5","token_id":""}})"},
        {user_action::Swap{std::nullopt, swap_limit::None{}, swap_amount::Amount1Out{amount("2.5")}},
         R"({"name":"swap","args":{"amount1_out":"2.5"}})"},
        {user_action::Swap{kOwner, swap_limit::PriceLimit{amount("1900")}, swap_amount::Amount0In{amount("1.5")}},
         R"({"name":"swap","args":{"from":"0xabcdef030405060708090a0b0c0d0e0f101112ff","price_limit":"1900",)"
         R"("amount0_in":"1.5"}})"},
        {user_action::Swap{std::nullopt, swap_limit::SqrtPriceLimitX96{{U160::max()}},
                           swap_amount::Amount0Out{amount("1")}},
         R"({"name":"swap","args":{"sqrt_price_limit_x96":"1461501637330902918203684832716283019655932542975",)"
         R"("amount0_out":"1"}})"},
        {user_action::Collect{std::nullopt, ticks::Tick{{1, 2}}, collect_amount::Ratio{ratio("0.5"), ratio("2")}},
         R"({"name":"collect","args":{"tick_lower":1,"tick_upper":2,"amount_ratio_0":"0.5","amount_ratio_1":"2"}})"},
        {user_action::Collect{std::nullopt, ticks::Tick{{1, 2}},
                              collect_amount::Normal{amount("7"), amount("0.000001")}},
         R"({"name":"collect","args":{"tick_lower":1,"tick_upper":2,"amount0":"7","amount1":"0.000001"}})"},
    };
    // Returns a reference to the static vector, which lives for the whole run.
    return actions;
}

TEST(PyActionForms, WrittenForm) {
    // Whole texts are compared, so the key order and the form of each value must match exactly.
    for (const auto& [value, json] : written_actions()) EXPECT_EQ(record::to_json(value).value(), json);
}

TEST(PyActionForms, WrittenActionsReadBack) {
    for (Format f : kFormats) {
        for (const auto& [value, json] : written_actions()) {
            // Each value goes through round_trip for the format, and the read-back value must
            // write the same JSON as the original.
            auto back = round_trip(f, value);
            ASSERT_TRUE(back.ok()) << format_name(f) << " " << json << ": " << back.error();
            // Texts compare scales and NaN too, which decimal equality does not.
            EXPECT_EQ(record::to_json(*back).value(), json) << format_name(f);
        }
    }
}

}  // namespace
}  // namespace ombrelix::uniswap_v3::testing
