// The four parsers that hold only a whitelist are one class over the field type they produce: each keeps its
// own tag, debug text and stored form, reads its metrics against its whitelist and writes them back, and
// refuses a field of another kind.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ombrelix/core/composed_identifier.hpp"
#include "ombrelix/fields/field_types.hpp"
#include "ombrelix/fields/global_field.hpp"
#include "ombrelix/fields/whitelist_field_parser.hpp"
#include "ombrelix/record/record.hpp"
#include "registry_fixture.hpp"

namespace ombrelix::fields {
namespace {

TEST(WhitelistFieldParser, EachParserKeepsItsOwnTagFormAndMetrics) {
    struct Case {
        std::unique_ptr<FieldParser> parser;
        std::string tag;
        std::string metric_text;  // a field name whose last component is the metric, and its text written back
        std::string written;
    };
    std::vector<Case> cases;
    cases.push_back({std::make_unique<UniswapV3Parser>(testing::usdc_weth()), "UniswapV3Parser",
                     "pool.total_volume:{token=\"WETH\"}", "total_volume:{token=\"WETH\"}"});
    cases.push_back({std::make_unique<ActorUniswapV3Parser>(testing::usdc_weth()), "ActorUniswapV3Parser",
                     "pool.alice.token_amount:{token=\"USDC\"}", "token_amount:{token=\"USDC\"}"});
    cases.push_back({std::make_unique<CommonFieldParser>(testing::usdc_weth()), "CommonFieldParser",
                     "common.market_spot:{pair=\"WETH/USDC\"}", "market_spot:{pair=\"WETH/USDC\"}"});
    cases.push_back({std::make_unique<ActorAnyProtocolFieldParser>(testing::usdc_weth()), "ActorAnyProtocolFieldParser",
                     "all.alice.wallet_holdings:{token=\"WETH\"}", "wallet_holdings:{token=\"WETH\"}"});
    const DynField other = DynField::make(GlobalField{});
    for (const Case& c : cases) {
        EXPECT_EQ(c.parser->type_tag(), c.tag);
        EXPECT_EQ(
            c.parser->debug_text(),
            c.tag + " { whitelist: Whitelist([TokenSymbol(SharedStr(\"USDC\")), TokenSymbol(SharedStr(\"WETH\"))]) }");
        std::string stored;
        record::JsonWriter writer(stored);
        TaggedParser::write(writer, c.parser);
        EXPECT_EQ(stored, "{\"" + c.tag + "\":{\"whitelist\":[\"USDC\",\"WETH\"]}}");
        record::JsonTextReader reader(stored);
        std::unique_ptr<FieldParser> back;
        ASSERT_TRUE(TaggedParser::read(reader, back).ok()) << stored;
        EXPECT_EQ(back->debug_text(), c.parser->debug_text());

        const auto name = core::parse_composed_identifier(c.metric_text).value();
        const auto field = c.parser->parse(name.components.back(), name);
        ASSERT_TRUE(field.ok()) << c.metric_text << ": " << field.error().full_chain();
        EXPECT_EQ(c.parser->metric_text(field->object()).value(), c.written);
        EXPECT_EQ(c.parser->metric_text(other.object()).error().message(), "Parser was switched during runtime");
        EXPECT_EQ(c.parser->parse("no_such_metric", name).error().message(), "Unknown field no_such_metric");
    }
}

}  // namespace
}  // namespace ombrelix::fields
