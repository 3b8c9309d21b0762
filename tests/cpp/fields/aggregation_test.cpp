// Aggregation fields and mappings resolved against a registry, the registry operations that fold an
// observable's registration in, and the stored form of the aggregation operation.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fields/registry_fixture.hpp"
#include "ombrelix/fields/actor_any_protocol_field.hpp"
#include "ombrelix/fields/aggregation_field.hpp"
#include "ombrelix/fields/observable_description.hpp"
#include "ombrelix/fields/observable_registration.hpp"
#include "ombrelix/record/record.hpp"

namespace ombrelix::fields {
namespace {

using testing::test_registry;

// The shape quoted in every wrong-shape message: an optional "*." for actors, then
// protocol.metric, then optional options in ":{...}".
constexpr std::string_view kShape = "(*.)?<protocol>.<metric>(:{<options>})?";

// A leading "*." sets actor. On the "all" protocol it yields an ActorAnyProtocolField of kind
// TotalFees, and protocol keeps the text after the star.
TEST(AggregationField, StarMeansEveryActorOfTheProtocol) {
    const auto metrics = test_registry();
    const auto& registry = metrics.registry();

    const auto all = AggregationField::parse("*.all.total_fees", registry).value();
    EXPECT_TRUE(all.actor);
    EXPECT_EQ(all.protocol.text(), "all");
    // ASSERT_NE guards the dereference of as<ActorAnyProtocolField>() on the next line.
    ASSERT_NE(all.field.as<ActorAnyProtocolField>(), nullptr);
    EXPECT_EQ(all.field.as<ActorAnyProtocolField>()->kind, ActorAnyProtocolField::Kind::TotalFees);

    // The pool's own parser reads the two-part form, its actors' parser the starred form (with options).
    const auto own = AggregationField::parse("pool.total_volume_numeraire", registry).value();
    // Without the star, actor is false and the field comes from the protocol's own parser, tagged
    // FieldUniswapV3 and not FieldActorUniswapV3.
    EXPECT_FALSE(own.actor);
    EXPECT_EQ(own.field.type_tag(), "FieldUniswapV3");
    const auto actors = AggregationField::parse("*.pool.liquidity:{position=\"p1\"}", registry).value();
    EXPECT_TRUE(actors.actor);
    EXPECT_EQ(actors.field.type_tag(), "FieldActorUniswapV3");
    // Parsing the same text twice gives equal values, so equality compares content, options
    // included.
    EXPECT_EQ(AggregationField::parse("*.pool.liquidity:{position=\"p1\"}", registry).value(), actors);
}

TEST(AggregationField, ShapesAndFailures) {
    const auto metrics = test_registry();
    const auto& registry = metrics.registry();
    // The wrong-shape suffix is built once and appended to each failing text, for the cases that
    // fail on the number of parts.
    const std::string wrong_shape = std::string(" is not a valid aggregation field: should be ") + std::string(kShape);
    struct Case {
        std::string text;
        std::string message;
    };
    // Three cases fail on shape: three parts with no star, one part, and four parts.
    // "nowhere.total_fees" has the right shape but an unregistered protocol. In "*.total_fees" the
    // "*" is read as the protocol name.
    const std::vector<Case> cases{
        {"alice.all.total_fees", "alice.all.total_fees" + wrong_shape},
        {"total_fees", "total_fees" + wrong_shape},
        {"a.b.c.d", "a.b.c.d" + wrong_shape},
        {"nowhere.total_fees", "Unknown protocol nowhere"},
        {"*.total_fees", "Unknown protocol *"},
    };
    for (const Case& c : cases) {
        auto field = AggregationField::parse(c.text, registry);
        ASSERT_FALSE(field.ok()) << c.text;
        EXPECT_EQ(field.error().message(), c.message) << c.text;
    }

    // Text the grammar refuses: the comma form, with the grammar's own failure as the cause.
    auto bad = AggregationField::parse("pool..x", registry);
    // An empty component fails in the grammar. That message reads ", should be" where the shape
    // failures read ": should be", and it carries exactly one cause.
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().message(), "pool..x is not a valid aggregation field, should be " + std::string(kShape));
    ASSERT_EQ(bad.error().causes().size(), 1u);
    EXPECT_TRUE(bad.error().causes()[0].starts_with("Syntax Error")) << bad.error().causes()[0];

    // A metric the parser refuses fails with the parser's own error.
    auto unknown_metric = AggregationField::parse("*.all.no_such_metric", registry);
    ASSERT_FALSE(unknown_metric.ok());
    // The message lacks the aggregation wording, showing that the metric parser's error is passed
    // on and not wrapped.
    EXPECT_EQ(unknown_metric.error().message().find("is not a valid aggregation"), std::string::npos);
}

TEST(AggregationField, ListsStopAtTheFirstFailure) {
    const auto metrics = test_registry();
    const std::vector<std::string> texts{"*.all.total_fees", "*.all.total_holding"};
    // Two texts give two targets, and the second target's op is Sum.
    const auto targets = parse_aggregation_targets(texts, metrics.registry()).value();
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(targets[1].op, AggregationOp::Sum);

    const std::vector<std::string> broken{"*.all.total_fees", "x.total_fees"};
    // The first text is valid, yet the list fails with the second text's error, the two-part
    // "x.total_fees" with unknown protocol x.
    auto failed = parse_aggregation_fields(broken, metrics.registry());
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().message(), "Unknown protocol x");
}

TEST(AggregationMapping, SourceThenTarget) {
    const auto metrics = test_registry();
    const auto& registry = metrics.registry();
    // The arrow parses with or without spaces around it. from takes the left side and to the right
    // side.
    const auto spaced = parse_aggregation_mapping("*.pool.net_position -> *.all.total_holding", registry).value();
    const auto tight = parse_aggregation_mapping("*.pool.net_position->*.all.total_holding", registry).value();
    EXPECT_EQ(spaced, tight);
    EXPECT_EQ(spaced.from.protocol.text(), "pool");
    EXPECT_EQ(spaced.to.protocol.text(), "all");

    auto no_arrow = parse_aggregation_mapping("*.pool.net_position", registry);
    ASSERT_FALSE(no_arrow.ok());
    // Without an arrow the message repeats the field shape on both sides of "->".
    EXPECT_EQ(no_arrow.error().message(), "*.pool.net_position is not a valid aggregation field mapping, should be " +
                                              std::string(kShape) + " -> " + std::string(kShape));
    auto right_unknown = parse_aggregation_mapping("*.pool.net_position -> *.nowhere.total_holding", registry);
    ASSERT_FALSE(right_unknown.ok());
    // The right side is resolved against the registry too, and its error comes back unchanged.
    EXPECT_EQ(right_unknown.error().message(), "Unknown protocol nowhere");
}

// The op is written as the bare string "Sum", and {"Sum":null} is also read back as Sum. Names are
// case-sensitive: "\"sum\"" fails at column 5, the end of its five characters.
TEST(AggregationOp, StoredAsTheNameSum) {
    EXPECT_EQ(record::to_json(AggregationOp::Sum).value(), "\"Sum\"");
    EXPECT_EQ(record::from_json<AggregationOp>("{\"Sum\":null}").value(), AggregationOp::Sum);
    auto lower = record::from_json<AggregationOp>("\"sum\"");
    ASSERT_FALSE(lower.ok());
    EXPECT_EQ(lower.error().text(), "unknown variant `sum`, expected `Sum` at line 1 column 5");
}

TEST(ObservableDescription, DebugTextNamesEveryPart) {
    const auto metrics = test_registry();
    ObservableDescription description;
    // create's result is dereferenced, relying on "all" being a valid identifier.
    description.protocol_ids.push_back(*core::IdentifierOrAddr::create("all"));
    description.aggregation_targets.push_back(
        {AggregationField::parse("*.all.total_fees", metrics.registry()).value()});
    const std::string text = description.debug_text();
    // Only fixed fragments of the debug text are checked, so the protocol's inner form may change
    // without breaking the test.
    EXPECT_TRUE(text.starts_with("ObservableDescription { protocol_ids: [Identifier(")) << text;
    EXPECT_NE(text.find("AggregationTargetInfo { field: AggregationField { actor: true, protocol: Identifier("),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("op: Sum }"), std::string::npos) << text;
}

// ---- registry operations through a registration

ObservableRegistration tokens(std::vector<std::string> common) {
    // A registration carrying only common tokens, with its other parts left default.
    ObservableRegistration registration;
    registration.common_tokens = std::move(common);
    return registration;
}

// Symbols are copied as text in whitelist order, so a whitelist compares directly with a vector of
// strings.
std::vector<std::string> texts(const Whitelist& whitelist) {
    std::vector<std::string> out;
    for (const auto& symbol : whitelist.symbols()) out.emplace_back(symbol.text());
    return out;
}

// Tokens enter both whitelists in first-seen order, and duplicates are dropped within and across
// registrations: {"USDC"} then {"ETH","USDC","ETH","WBTC"} gives USDC, ETH, WBTC.
TEST(ObservableRegistration, TokensJoinBothBuiltInWhitelistsOnce) {
    MetricRegistry metrics;
    auto& registry = metrics.registry();
    ASSERT_TRUE(apply_observable_registration(registry, tokens({"USDC"})).ok());
    ASSERT_TRUE(apply_observable_registration(registry, tokens({"ETH", "USDC", "ETH", "WBTC"})).ok());
    const std::vector<std::string> expected{"USDC", "ETH", "WBTC"};
    EXPECT_EQ(texts(registry.find_parser<ActorAnyProtocolFieldParser>()->whitelist()), expected);
    EXPECT_EQ(texts(registry.find_parser<CommonFieldParser>()->whitelist()), expected);

    // An invalid symbol adds nothing, not even the valid ones before it.
    auto bad = apply_observable_registration(registry, tokens({"DAI", "A/B"}));
    // "A/B" is refused, and "DAI", valid and listed before it, must be missing too: a registration
    // is applied whole or not at all.
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(texts(registry.find_parser<CommonFieldParser>()->whitelist()), expected);
}

TEST(ObservableRegistration, ActorsAndProtocols) {
    MetricRegistry metrics;
    auto& registry = metrics.registry();
    ObservableRegistration alice;
    alice.agent_ids = {"alice"};
    ASSERT_TRUE(apply_observable_registration(registry, alice).ok());
    // Registering the same agent id a second time fails with the duplicate message.
    auto again = apply_observable_registration(registry, alice);
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error().message(), "Actor already exists alice");
    ObservableRegistration digit;
    digit.agent_ids = {"1bob"};
    auto invalid = apply_observable_registration(registry, digit);
    ASSERT_FALSE(invalid.ok());
    // "1bob" starts with a digit and fails, and its message is not the duplicate one.
    EXPECT_EQ(invalid.error().message().find("Actor already exists"), std::string::npos);

    // Each entry is one protocol name with a pool parser and an actor parser, both built on the
    // usdc_weth fixture.
    const auto entry = [](std::string name) {
        ObservableRegistration registration;
        registration.protocol_entries.emplace_back(std::move(name),
                                                   std::make_unique<UniswapV3Parser>(testing::usdc_weth()),
                                                   std::make_unique<ActorUniswapV3Parser>(testing::usdc_weth()));
        return registration;
    };
    ASSERT_TRUE(apply_observable_registration(registry, entry("pool")).ok());
    auto twice = apply_observable_registration(registry, entry("pool"));
    ASSERT_FALSE(twice.ok());
    EXPECT_EQ(twice.error().message(), "Protocol already exists pool");
    // "all" and "common" are reserved and refused with the reserved-word message, even on a
    // registry where neither was added.
    for (const std::string reserved : {"all", "common"}) {
        auto refused = apply_observable_registration(registry, entry(reserved));
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.error().message(),
                  "Cannot add " + reserved + " protocol with reserved word '" + reserved + "'");
    }
    // The reserved check is case-sensitive, so "Common" is accepted, and "variables" is not
    // reserved.
    EXPECT_TRUE(apply_observable_registration(registry, entry("Common")).ok());
    EXPECT_TRUE(apply_observable_registration(registry, entry("variables")).ok());
}

}  // namespace
}  // namespace ombrelix::fields
