// The observables of a step: series of metrics and their merge, the standard description of a protocol.
#include <gtest/gtest.h>

#include "ombrelix/fields/actor_any_protocol_field.hpp"
#include "ombrelix/fields/actor_any_protocol_field_parser.hpp"
#include "ombrelix/fields/global_field.hpp"
#include "ombrelix/fields/metric_registry.hpp"
#include "ombrelix/simulator/metrics.hpp"
#include "ombrelix/simulator/observable.hpp"
#include "simulator/engine_fixture.hpp"

namespace ombrelix::simulator {
namespace {

using namespace testing;

fields::SimulationField some_field() {
    return fields::SimulationField(fields::BaseField{fields::DynField::make(fields::GlobalField{})});
}

MetricSeries series(std::initializer_list<std::pair<std::uint64_t, const char*>> points) {
    MetricSeries out;
    for (const auto& [block, value] : points) out.push_back({block, dec(value)});
    return out;
}

TEST(MetricSeries, InsertKeepsBlockOrderAndOnePointPerBlock) {
    MetricSeries s = series({{3, "1"}, {7, "2"}});
    insert_point(s, 5, dec("9"));
    EXPECT_EQ(s, series({{3, "1"}, {5, "9"}, {7, "2"}}));
    insert_point(s, 7, dec("4"));
    EXPECT_EQ(s, series({{3, "1"}, {5, "9"}, {7, "4"}}));
    extend_series(s, series({{1, "0"}, {5, "5"}}));
    EXPECT_EQ(s, series({{1, "0"}, {3, "1"}, {5, "5"}, {7, "4"}}));
}

TEST(MetricSeries, MergeReportsBlocksAlreadyPresent) {
    const auto field = some_field();
    MetricSeries apart = series({{10, "1"}, {12, "3"}});
    EXPECT_TRUE(merge_field_series(apart, field, series({{11, "2"}})).empty());
    EXPECT_EQ(apart, series({{10, "1"}, {11, "2"}, {12, "3"}}));

    MetricSeries single = series({{10, "1"}});
    const auto collisions = merge_field_series(single, field, series({{10, "2"}, {11, "3"}}));
    ASSERT_EQ(collisions.size(), 1u);
    EXPECT_EQ(collisions[0].field, field);
    EXPECT_EQ(collisions[0].block, 10u);
    EXPECT_EQ(single, series({{10, "2"}, {11, "3"}}));
}

TEST(Metrics, FromStepGivesOnePointPerField) {
    EXPECT_TRUE(Metrics::from_step(SingleStepObservables{}).empty());
    SingleStepObservables step{42, {}, {{some_field(), std::nullopt}}};
    const Metrics metrics = Metrics::from_step(step);
    const MetricSeries* s = metrics.find(some_field());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(*s, (MetricSeries{{42, std::nullopt}}));
}

TEST(StandardDescription, TotalFeesRuleFirst) {
    fields::MetricRegistry metrics;
    auto& registry = metrics.registry();
    ASSERT_TRUE(registry
                    .add_protocol("pool1", std::make_unique<fields::EmptyFieldParser>(),
                                  std::make_unique<fields::ActorAnyProtocolFieldParser>())
                    .ok());
    const auto description = standard_protocol_description(protocol_id("pool1"), registry).value();
    EXPECT_EQ(description.protocol_ids, std::vector{protocol_id("pool1")});
    EXPECT_TRUE(description.aggregation_targets.empty());
    ASSERT_EQ(description.aggregation_outputs.size(), 2u);
    const auto& fees = description.aggregation_outputs[0];
    EXPECT_EQ(fees.from.protocol, protocol_id("pool1"));
    EXPECT_EQ(fees.from.field.as<fields::ActorAnyProtocolField>()->kind, fields::ActorAnyProtocolField::Kind::TotalFees);
    EXPECT_EQ(fees.to.field.as<fields::ActorAnyProtocolField>()->kind, fields::ActorAnyProtocolField::Kind::TotalFees);
    EXPECT_EQ(description.aggregation_outputs[1].to.field.as<fields::ActorAnyProtocolField>()->kind,
              fields::ActorAnyProtocolField::Kind::TotalHolding);

    // A registry that cannot read the rules gives its error.
    fields::MetricRegistry empty;
    EXPECT_FALSE(standard_protocol_description(protocol_id("pool1"), empty.registry()).ok());
}

}  // namespace
}  // namespace ombrelix::simulator
