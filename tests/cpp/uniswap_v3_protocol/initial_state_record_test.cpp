// One pool's start as a script gives it: "Custom" or "Historical" around its content, read with the rules of
// Python objects (a tagged choice is a str or a one-key mapping, keys must be texts, unknown keys skipped).
#include <gtest/gtest.h>

#include "ombrelix/protocols/uniswap_v3/pool_factory_config_form.hpp"
#include "ombrelix/record/record.hpp"

namespace ombrelix::protocols::testing {
namespace {

// Parses the JSON into a generic value first, then reads it with Python rules plus str_keys, so
// mapping keys that are not texts are refused.
Result<InitialState, record::ReadError> read(std::string_view json) {
    const record::Value value = record::from_json<record::Value>(json).value();
    record::ValueFlavor flavor = record::ValueFlavor::python();
    flavor.str_keys = true;
    return record::from_value<InitialState>(value, flavor);
}

// Returns "<ok>" on success, so one string comparison tells success from any error text.
std::string failure(std::string_view json) {
    auto state = read(json);
    return state.ok() ? "<ok>" : state.error().text();
}

constexpr const char* kBalance = R"("initial_balance": {"amount": 1000, "unit": "token1"})";

// fields is spliced in after a comma, so it must hold at least one field for the JSON to parse.
std::string custom(std::string_view fields) {
    return R"({"Custom": {"symbol_token0": "WETH", "symbol_token1": "USDC", )" + std::string(fields) + "}}";
}

TEST(InitialStateRecord, CustomStart) {
    // The unknown key "x" is skipped, and a null decimals1 reads as no value.
    const auto state =
        read(custom(R"("fee_tier": "0.0005", "decimals0": 18, "decimals1": null, "x": [1], )" + std::string(kBalance)))
            .value();
    const auto& c = std::get<UniswapV3CustomState>(state);
    EXPECT_EQ(c.symbol_token0.text(), "WETH");
    EXPECT_EQ(c.symbol_token1.text(), "USDC");
    EXPECT_EQ(c.fee_tier.to_string(), "0.0005");
    EXPECT_EQ(c.initial_balance.amount.to_string(), "1000");
    EXPECT_EQ(c.initial_balance.unit, BalanceUnit::Token1);
    EXPECT_EQ(c.decimals0, std::optional<std::uint8_t>(18));
    EXPECT_EQ(c.decimals1, std::nullopt);
    // A fee tier as a float reads the same decimal as its text.
    const auto from_float = read(custom(R"("fee_tier": 0.0005, )" + std::string(kBalance))).value();
    EXPECT_EQ(std::get<UniswapV3CustomState>(from_float).fee_tier, c.fee_tier);
}

TEST(InitialStateRecord, HistoricalAddressWithOrWithoutPrefix) {
    const std::string digits = "88e6a0c2ddd26feeb64f039a2c41296fcb3f5640";
    // With or without the 0x prefix the 40 hex digits give the same address; one digit fewer or
    // one more is refused.
    const auto with = read(R"({"Historical": {"address": "0x)" + digits + R"("}})").value();
    const auto without = read(R"({"Historical": {"address": ")" + digits + R"("}})").value();
    EXPECT_EQ(std::get<UniswapV3HistoricalState>(with).address, std::get<UniswapV3HistoricalState>(without).address);
    EXPECT_NE(failure(R"({"Historical": {"address": ")" + digits.substr(1) + R"("}})"), "<ok>");
    EXPECT_NE(failure(R"({"Historical": {"address": ")" + digits + R"(0"}})"), "<ok>");
}

TEST(InitialStateRecord, Refusals) {
    // A bare "Custom" reads as a unit variant and is refused because Custom carries content; an
    // empty mapping or one with two keys breaks the one-key rule.
    const std::pair<std::string, std::string> cases[] = {
        {R"("Custom")", "invalid type: unit variant, expected newtype variant"},
        {R"("Other")", "unknown variant `Other`, expected `Custom` or `Historical`"},
        {R"({})", "expected tagged enum dict to have exactly 1 key"},
        {R"({"Custom": {}, "Historical": {}})", "expected tagged enum dict to have exactly 1 key"},
        {"5", "expected either a str or dict for enum"},
        {custom(R"("decimals0": 6)"), "missing field `fee_tier`"},
        {custom(R"("fee_tier": null, )" + std::string(kBalance)), "invalid type: unit value, expected a Decimal"},
        {custom(R"("fee_tier": "0.3", "initial_balance": {"amount": 1, "unit": "token2"})"),
         "unknown variant `token2`, expected `token0` or `token1`"},
        {custom(R"("fee_tier": "0.3", "initial_balance": {"unit": "token0"})"), "missing field `amount`"},
    };
    // Only the start of each error is compared, so text after the expected message does not fail
    // the test.
    for (const auto& [json, message] : cases) EXPECT_EQ(failure(json).substr(0, message.size()), message) << json;
}

}  // namespace
}  // namespace ombrelix::protocols::testing
