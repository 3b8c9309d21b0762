// Recorded pool calls replayed as raw pool actions: the call names, the acting accounts, the argument forms
// and their failures.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "ombrelix/generators/pool_call_action.hpp"
#include "ombrelix/generators/replay_record.hpp"
#include "ombrelix/record/record.hpp"

namespace ombrelix::generators {
namespace {

using uniswap_v3::RawBurn;
using uniswap_v3::RawCollect;
using uniswap_v3::RawMint;
using uniswap_v3::RawSwap;
using uniswap_v3::RawUniswapV3Action;

// kCaller is the row's `from` and kRecipient the recipient inside the arguments, so each expected
// action shows by its address which of the two accounts it was given.
const core::EthAddr kCaller = core::EthAddr::parse("0x1111111111111111111111111111111111111111").value();
const core::EthAddr kRecipient = core::EthAddr::parse("0x2222222222222222222222222222222222222222").value();
constexpr std::string_view kRecipientText = "0x2222222222222222222222222222222222222222";

// Builds a pool-call row at block 7, trace 3 by default, sent by kCaller, with `arguments` parsed
// as JSON. A text that does not parse stops the test at value() rather than reaching to_action.
data::UniswapV3PoolCallsRowData row(std::string name, std::string_view arguments, std::uint64_t block = 7,
                                    std::uint32_t trace = 3) {
    data::UniswapV3PoolCallsRowData r;
    r.block_number = block;
    r.trace_index = trace;
    r.call_name = std::move(name);
    r.from = kCaller;
    r.data = record::from_json<record::Value>(arguments).value();
    return r;
}

// Returns the conversion's error text. An unexpected success returns "converted: " plus the
// action's debug text, so the assertion that fails shows what was made instead.
std::string failure(const data::UniswapV3PoolCallsRowData& r) {
    auto action = to_action(r);
    return action ? "converted: " + action.value().debug_text() : action.error().text();
}

// A swap with a negative specified amount and a price limit, every number given as a JSON string.
const std::string kSwap = R"({"recipient":")" + std::string(kRecipientText) +
                          R"(","zeroForOne":true,"amountSpecified":"-1000","sqrtPriceLimitX96":"4295128740"})";

TEST(PoolCallAction, ASwapActsForItsRecipient) {
    const RawUniswapV3Action action = to_action(row("Swap", kSwap)).value();
    EXPECT_EQ(action, RawUniswapV3Action(RawSwap{
                          kRecipient, true, {num::I256(-1000)}, uniswap_v3::SimUint160Config{num::U160(4295128740u)}}));
    // Nothing of the row but its call name and arguments reaches the action.
    auto other = row("swap", kSwap, 99, 0);
    other.from = kRecipient;
    EXPECT_EQ(to_action(other).value(), action);
}

// Mint and swap take the recipient when one is given and fall back to the caller when the key is
// absent or null. Burn and collect act for the caller.
TEST(PoolCallAction, EachCallActsForTheAccountWhoseWalletItSettles) {
    const std::string recipient = R"("recipient":")" + std::string(kRecipientText) + R"(",)";
    struct Case {
        std::string name;
        std::string arguments;
        RawUniswapV3Action expected;
    };
    // Numbers are accepted both as JSON strings and as JSON integers, and an unknown key such as
    // "extra" is skipped.
    const Case cases[] = {
        {"Mint", "{" + recipient + R"("tickLower":"-887272","tickUpper":"60","amount":"5"})",
         RawMint{kRecipient, {-887272, 60}, {num::U128(5u)}, std::nullopt}},
        {"mint", R"({"tickLower":-60,"tickUpper":60,"amount":5})",
         RawMint{kCaller, {-60, 60}, {num::U128(5u)}, std::nullopt}},
        {"Mint", R"({"recipient":null,"tickLower":-60,"tickUpper":60,"amount":5})",
         RawMint{kCaller, {-60, 60}, {num::U128(5u)}, std::nullopt}},
        {"Burn", R"({"tickLower":"-60","tickUpper":"60","amount":"9"})", RawBurn{kCaller, {-60, 60}, {num::U128(9u)}}},
        // On chain a collect pays out msg.sender's position to the recipient: the position is the caller's.
        {"collect",
         "{" + recipient +
             R"("tickLower":"-60","tickUpper":"60","amount0Requested":"1",)"
             R"("amount1Requested":"2","extra":[1]})",
         RawCollect{kCaller, {-60, 60}, {{num::U128(1u)}, {num::U128(2u)}}}},
        {"swap", R"({"zeroForOne":false,"amountSpecified":"7","sqrtPriceLimitX96":"0"})",
         RawSwap{kCaller, false, {num::I256(7)}, uniswap_v3::SimUint160Config{num::U160(0u)}}},
    };
    // The arguments are streamed into the message so that a failing case can be told apart.
    for (const Case& c : cases) EXPECT_EQ(to_action(row(c.name, c.arguments)).value(), c.expected) << c.arguments;
}

TEST(PoolCallAction, RefusesWhatItCannotReplay) {
    // The swap arguments up to the opening quote of the limit's value; each case appends a value
    // and the closing `"}`.
    const std::string limit = R"({"zeroForOne":true,"amountSpecified":"1","sqrtPriceLimitX96":")";
    const std::string two_160 = "1461501637330902918203684832716283019655932542976";
    const std::string two_160_less_one = "1461501637330902918203684832716283019655932542975";
    // The named value just below the 160-bit bound is taken as is and its text comes back
    // unchanged.
    EXPECT_EQ(std::get<RawSwap>(to_action(row("swap", limit + two_160_less_one + "\"}")).value())
                  .sqrt_price_limit_x96->value.to_string(),
              two_160_less_one);
    struct Case {
        std::string name;
        std::string arguments;
        std::string text;
    };
    // The call name must be one of the two listed spellings, so "MINT" fails. A tick below the I24
    // range fails. amount0Requested is required even when amount1Requested is present. Only the
    // out-of-range limit names the row's block and trace in its message.
    const Case cases[] = {
        {"flash", "{}",
         "unknown variant `flash`, expected one of `Mint`, `mint`, `Burn`, `burn`, `Swap`, `swap`, `Collect`, "
         "`collect`"},
        {"MINT", "{}",
         "unknown variant `MINT`, expected one of `Mint`, `mint`, `Burn`, `burn`, `Swap`, `swap`, `Collect`, "
         "`collect`"},
        {"Mint", R"({"tickLower":-8388609,"tickUpper":0,"amount":1})", "Invalid underflow value for I24"},
        {"Collect", R"({"tickLower":0,"tickUpper":1,"amount1Requested":"1"})", "missing field `amount0Requested`"},
        {"swap", limit + two_160 + "\"}",
         "Pool call at block 7 (trace 3): sqrtPriceLimitX96 " + two_160 + " does not fit 160 bits"},
    };
    // Name and arguments are streamed so that the failing case can be found.
    for (const Case& c : cases) EXPECT_EQ(failure(row(c.name, c.arguments)), c.text) << c.name << c.arguments;
}

TEST(PoolCallRowsToRecords, EachRecordKeepsItsRowsPlaceAndIsSentByItsActingAccount) {
    // A template with protocol and source only; sender and order are left empty.
    TxRequestTemplate request{core::IdentifierOrAddr::create("pool_a").value(), core::SharedStr("src"), std::nullopt,
                              std::nullopt};
    // The Swap and the Burn share block 9 and trace 1, and the mint from the earlier block 8 comes
    // last.
    const auto records = pool_call_rows_to_records({row("Swap", kSwap, 9, 1),
                                                    row("Burn", R"({"tickLower":0,"tickUpper":1,"amount":1})", 9, 1),
                                                    row("mint", R"({"tickLower":0,"tickUpper":1,"amount":1})", 8, 0)},
                                                   request)
                             .value();
    ASSERT_EQ(records.size(), 3u);
    // The swap's record is sent by its recipient, while the burn and the mint, which have no
    // recipient, are sent by the row's caller.
    EXPECT_EQ(records[0].request.sender, kRecipient);
    EXPECT_EQ(records[1].request.sender, kCaller);  // never the address of "--unknown--"
    EXPECT_EQ(records[2].request.sender, kCaller);
    EXPECT_EQ(records[1].block_number.value, 9u);
    EXPECT_EQ(records[1].trace_index, 1u);
    // The records keep the input order; block 8 stays after block 9.
    EXPECT_EQ(records[2].block_number.value, 8u);  // nothing sorted here
    EXPECT_EQ(records[2].request.protocol.text(), "pool_a");
    EXPECT_EQ(records[2].request.source.view(), "src");

    // No rows give an empty list, not an error.
    EXPECT_TRUE(pool_call_rows_to_records({}, request).value().empty());
    // The third of five rows has an unknown call name. The whole conversion fails with that row's
    // error, and no partial list is returned.
    auto five =
        std::vector{row("Swap", kSwap), row("Swap", kSwap), row("Flash", "{}"), row("Swap", kSwap), row("Swap", kSwap)};
    EXPECT_EQ(pool_call_rows_to_records(std::move(five), request).error().text(),
              "unknown variant `Flash`, expected one of `Mint`, `mint`, `Burn`, `burn`, `Swap`, `swap`, `Collect`, "
              "`collect`");
}

}  // namespace
}  // namespace ombrelix::generators
