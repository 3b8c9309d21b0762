/*
 * Tests ConfigFieldParser, which turns "metric:{options}" text into a ConfigField holding one
 * value per declared option and writes such fields back as text. The cases cover conversion by
 * option type and its errors, round trips through metric_text, how positional values bind, and
 * stored fields that do not fit the parser. The local parse helper splits the text as a composed
 * identifier and hands its last component, together with the whole identifier, to parser.parse.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ombrelix/fields/config_field_parser.hpp"
#include "ombrelix/fields/global_field.hpp"
#include "registry_fixture.hpp"

namespace ombrelix::fields {
namespace {

using T = ConfigFieldParameterType;
using testing::identifier;
using testing::option;

// EXPECT_TRUE is used because ASSERT cannot return from a function that yields a value.
Result<DynField, Error> parse(const ConfigFieldParser& parser, const std::string& text) {
    auto name = core::parse_composed_identifier(text);
    EXPECT_TRUE(name.ok()) << text;
    return parser.parse(name->components.back(), *name);
}

// Metric "m" declares six options. Only token and pair are marked true, and those are the two that
// take positional values in these cases: "USDC" binds to token and "WETH/USDC" to pair.
TEST(ConfigFieldParser, ValuesByTypeAndBackToText) {
    const ConfigFieldParser parser(
        {}, {{identifier("m"),
              {option(T::Token, "token", true), option(T::OptionalTokenPair, "pair", true),
               option(T::OptionalIdentifier, "id", false), option(T::OptionalIdentifierOrAddress, "key", false),
               option(T::OptionalAddress, "addr", false), option(T::OptionalString, "s", false)}}});
    struct Case {
        std::string text;
        std::string written;  // empty: fails with `error`
        std::string error;
    };
    // The address is mixed-case, and it must come back in the written text exactly as given.
    const std::string address = "0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed";
    // The written form lists options in declared order, not text order, quotes every value and
    // omits unset optional ones: "m:{s=x, id=y, token=T}" becomes token, id, s.
    const std::vector<Case> cases{
        {"m:{USDC}", "m:{token=\"USDC\"}", ""},
        {"m:{USDC, \"WETH/USDC\", s=\"a b\"}", "m:{token=\"USDC\",pair=\"WETH/USDC\",s=\"a b\"}", ""},
        {"m:{s=x, id=y, token=T}", "m:{token=\"T\",id=\"y\",s=\"x\"}", ""},
        {"m:{T, key=\"" + address + "\", addr=\"" + address + "\"}",
         "m:{token=\"T\",key=\"" + address + "\",addr=\"" + address + "\"}", ""},
        {"m:{T, key=k}", "m:{token=\"T\",key=\"k\"}", ""},
        {"m:{T, \"A/A\"}", "", "Tokens in token pair A/A cannot be the same"},
        {"m:{T, id=\"1x\"}", "", "[0]: does not match pattern /^[a-zA-Z_][a-zA-Z0-9_]*$/\n"},
        {"m:{T, addr=\"0x12\"}", "", "The address 0x12 should be a valid crypto address (^0x[0-9a-fA-F]{40}$)"},
        {"m:{T, key=\"0x12\"}", "", "The address 0x12 should be a valid crypto address (^0x[0-9a-fA-F]{40}$)"},
        {"m:{\"a/b\"}", "", "[0]: does not match pattern /^[^/]+$/\n"},
        {"m:{pair=\"A/B\"}", "", "Missing named positional parameter token(0)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto field = parse(parser, c.text);
        // Failing cases must carry one plain message with no causes.
        if (c.written.empty()) {
            ASSERT_FALSE(field.ok());
            EXPECT_EQ(field.error().message(), c.error);
            EXPECT_TRUE(field.error().causes().empty());
            continue;
        }
        ASSERT_TRUE(field.ok()) << field.error().full_chain();
        // metric_text works from the stored object alone, so the canonical text is rebuilt from
        // option positions.
        const auto written = parser.metric_text(field->object());
        ASSERT_TRUE(written.ok());
        EXPECT_EQ(*written, c.written);
        // The round trip must reproduce an equal field, so the written text loses nothing.
        EXPECT_TRUE(*parse(parser, *written) == *field);
    }
}

TEST(ConfigFieldParser, PositionalValuesBindByParameterPosition) {
    // A named-only position before a positional token: the token is the second positional value.
    const ConfigFieldParser parser(
        {ConfigFieldComponent{testing::usdc_weth()}},
        {{identifier("m"), {option(T::OptionalString, "position", false), option(T::Token, "token", true)}}});
    // With "position" at index 0 named-only, the missing token is reported at parameter position
    // 1.
    EXPECT_EQ(parse(parser, "m:{USDC}").error().message(), "Missing named positional parameter token(1)");
    // A bare "x" meets position 0, which takes no positional value, so it is refused by index.
    EXPECT_EQ(parse(parser, "m:{x, USDC}").error().message(), "Unknown positional parameter 0: x");
    auto field = parse(parser, "m:{token=WETH, position=p}");
    ASSERT_TRUE(field.ok());
    // The token is stored as index 1 of the component's whitelist, and the options sit in declared
    // order.
    EXPECT_EQ(field->debug_text(),
              "DynField(ConfigField { index: 0, options: [String(SharedStr(\"p\")), "
              "TokenId(WhitelistIndex(1, PhantomData<TokenSymbol>))] })");
    // The written text follows the declared order, position then token, although the input gave
    // token first.
    EXPECT_EQ(*parser.metric_text(field->object()), "m:{position=\"p\",token=\"WETH\"}");
}

TEST(ConfigFieldParser, StoredFieldsOutsideTheParser) {
    const auto protocol = testing::config_parsers().first;
    // Metric index 9 is past the 8 metrics of the first config parser.
    EXPECT_EQ(protocol.metric_text(DynField::make(ConfigField{9, {}}).object()).error().message(),
              "Metric position 9 is outside the 8 metrics of this protocol");
    // Token index 2 is past a whitelist of 2 tokens, whose valid indices are 0 and 1.
    EXPECT_EQ(protocol.metric_text(DynField::make(ConfigField{3, {WhitelistIndex{2}}}).object()).error().message(),
              "Token position 2 is outside the whitelist of 2 tokens");
    // Metric 5 with only a NoValue option is written as its bare name, with no braces.
    EXPECT_EQ(protocol.metric_text(DynField::make(ConfigField{5, {NoValue{}}}).object()).value(), "total_fees");
    // A field of another type is refused with a message naming the expected ConfigField.
    EXPECT_EQ(protocol.metric_text(DynField::make(GlobalField{}).object()).error().message(),
              "Parser swapped during runtime: expected ConfigField");
}

}  // namespace
}  // namespace ombrelix::fields
