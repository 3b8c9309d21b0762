/*
 * Checks observable_description_from_texts. It turns three lists of texts (protocol ids,
 * aggregation targets and aggregation rules) into an ObservableDescription, resolving targets and
 * rules against a registry. A helper registers protocol "pool" so that texts naming it resolve.
 * The tests cover the empty case, a plain id beside an address, and the order of failure: ids,
 * then targets, then rules, stopping at the first error.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ombrelix/fields/empty_field_parser.hpp"
#include "ombrelix/fields/metric_registry.hpp"
#include "ombrelix/fields/whitelist_field_parser.hpp"
#include "ombrelix/simulator/observable_description_texts.hpp"

namespace ombrelix::simulator {
namespace {

using Texts = std::vector<std::string>;

// Registers "pool" with an empty protocol parser and the actor-any-protocol parser, so
// "*.pool.total_fees" and "*.all.total_fees" resolve. It uses EXPECT_TRUE because gtest's ASSERT
// macros need a function returning void.
fields::MetricRegistry registry_with_pool() {
    fields::MetricRegistry metrics;
    EXPECT_TRUE(metrics.registry()
                    .add_protocol("pool", std::make_unique<fields::EmptyFieldParser>(),
                                  std::make_unique<fields::ActorAnyProtocolFieldParser>())
                    .ok());
    return metrics;
}

// No texts and a default registry give a default-constructed description.
TEST(ObservableDescriptionTexts, EmptyGivesEmpty) {
    const fields::MetricRegistry metrics;
    EXPECT_EQ(observable_description_from_texts({}, {}, {}, metrics.registry()).value(),
              fields::ObservableDescription{});
}

TEST(ObservableDescriptionTexts, IdsTargetsAndRules) {
    const auto metrics = registry_with_pool();
    // "0x" followed by 40 hex digits is read as an address id rather than a name, as the check on
    // protocol_ids[1] shows.
    const std::string address = "0x" + std::string(40, 'a');
    const auto description =
        observable_description_from_texts({"pool", address}, {"*.all.total_fees"},
                                          {"*.pool.total_fees -> *.all.total_fees"}, metrics.registry())
            .value();
    ASSERT_EQ(description.protocol_ids.size(), 2u);
    EXPECT_TRUE(description.protocol_ids[1].is_address());
    ASSERT_EQ(description.aggregation_targets.size(), 1u);
    ASSERT_EQ(description.aggregation_outputs.size(), 1u);
    // The source side of the rule keeps the protocol named before the arrow.
    EXPECT_EQ(description.aggregation_outputs[0].from.protocol.text(), "pool");
}

TEST(ObservableDescriptionTexts, FirstFailureEndsIt) {
    const auto metrics = registry_with_pool();
    const auto& registry = metrics.registry();
    // A bad id fails before the (also bad) target is looked at.
    auto bad_id = observable_description_from_texts({"1bad"}, {"x.y"}, {}, registry);
    ASSERT_FALSE(bad_id.ok());
    // The message indexes the failing id within its list ("[0]") and ends with a newline.
    EXPECT_EQ(bad_id.error().message(), "[0]: does not match pattern /^[a-zA-Z_][a-zA-Z0-9_]*$/\n");
    auto bad_target = observable_description_from_texts({}, {"x.total_fees"}, {"nope"}, registry);
    ASSERT_FALSE(bad_target.ok());
    // The target fails before the bad rule "nope" is reached, so targets are read before rules.
    EXPECT_EQ(bad_target.error().message(), "Unknown protocol x");
    auto bad_second_rule = observable_description_from_texts(
        {}, {}, {"*.pool.total_fees -> *.all.total_fees", "*.nope.total_fees -> *.all.total_fees"}, registry);
    ASSERT_FALSE(bad_second_rule.ok());
    // The first rule parses; the error comes from the second, whose protocol "nope" is not
    // registered.
    EXPECT_EQ(bad_second_rule.error().message(), "Unknown protocol nope");
    // An id needs no parser.
    EXPECT_TRUE(observable_description_from_texts({"unregistered"}, {}, {}, registry).ok());
}

}  // namespace
}  // namespace ombrelix::simulator
