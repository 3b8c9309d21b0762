// The native pool as a source of observables: its registration with the field-parser registry, the
// rules by which its metrics add up, and the check of the metrics asked of it.
#include <gtest/gtest.h>

#include "ombrelix/fields/actor_uniswap_v3_field.hpp"
#include "ombrelix/fields/global_field.hpp"
#include "ombrelix/fields/metric_registry.hpp"
#include "ombrelix/fields/uniswap_v3_field.hpp"
#include "ombrelix/fields/whitelist_field_parser.hpp"
#include "protocol_fixture.hpp"

namespace ombrelix::protocols::testing {
namespace {

using fields::SimulationField;

// Builds the fixture pool with the two given symbols as its tokens and as the tokens its metrics
// collector follows.
UniswapV3 pool_of(std::string_view id, std::string_view token0, std::string_view token1) {
    UniswapV3 pool = test_pool(id);
    pool.token = {token(token0), token(token1)};
    pool.initial_state.metrics_collector.tokens = {core::SharedStr(token0), core::SharedStr(token1)};
    return pool;
}

fields::ObservableRegistration registration_of(const UniswapV3& pool) {
    // Unwraps the created protocol and both layers around its registration; each value() assumes
    // that layer is present.
    return UniswapV3Native::create(pool).value()->registration().value().value();
}

std::vector<std::string> whitelist_texts(const fields::Whitelist& whitelist) {
    std::vector<std::string> texts;
    for (const auto& symbol : whitelist.symbols()) texts.emplace_back(symbol.text());
    return texts;
}

TEST(PoolObservable, Registration) {
    // Both parsers get the pool's tokens as their whitelist, and common_tokens keep the order
    // token0, token1.
    const auto registration = registration_of(pool_of("pool_a", "USDC", "WETH"));
    EXPECT_EQ(registration.common_tokens, (std::vector<std::string>{"USDC", "WETH"}));
    EXPECT_TRUE(registration.agent_ids.empty());
    ASSERT_EQ(registration.protocol_entries.size(), 1u);
    const fields::ProtocolEntry& entry = registration.protocol_entries[0];
    EXPECT_EQ(entry.name, "pool_a");
    const auto* protocol_parser = entry.protocol_parser->as<fields::UniswapV3Parser>();
    const auto* agent_parser = entry.agent_parser->as<fields::ActorUniswapV3Parser>();
    ASSERT_NE(protocol_parser, nullptr);
    ASSERT_NE(agent_parser, nullptr);
    EXPECT_EQ(whitelist_texts(protocol_parser->whitelist()), (std::vector<std::string>{"USDC", "WETH"}));
    EXPECT_EQ(whitelist_texts(agent_parser->whitelist()), (std::vector<std::string>{"USDC", "WETH"}));
    EXPECT_TRUE(registration.debug_text().starts_with(
        R"(ObservableRegistration { common_tokens: ["USDC", "WETH"], agent_ids: [], )"
        R"(protocol_entries: [ProtocolEntry { name: "pool_a", protocol_parser: UniswapV3Parser { whitelist: )"))
        << registration.debug_text();

    // common_tokens keep a repeated symbol twice, while the whitelist holds it once.
    const auto same = registration_of(pool_of("pool_b", "ABC", "ABC"));
    EXPECT_EQ(same.common_tokens, (std::vector<std::string>{"ABC", "ABC"}));
    EXPECT_EQ(whitelist_texts(same.protocol_entries[0].protocol_parser->as<fields::UniswapV3Parser>()->whitelist()),
              (std::vector<std::string>{"ABC"}));
    const std::string address = "0xAbCdEf0000000000000000000000000000000001";
    // An address id keeps its mixed case as the entry name.
    EXPECT_EQ(registration_of(pool_of(address, "USDC", "WETH")).protocol_entries[0].name, address);
}

TEST(PoolObservable, DescribedWithTheStandardRules) {
    // The standard rules map the pool's total_fees and net_position onto the "all" totals.
    const auto rules = simulator::standard_protocol_rules(test_pool("pool_a").id.text());
    EXPECT_EQ(rules[0], "*.pool_a.total_fees -> *.all.total_fees");
    EXPECT_EQ(rules[1], "*.pool_a.net_position -> *.all.total_holding");

    // The rules read with the pool's own parsers once it is registered.
    const auto native = UniswapV3Native::create(pool_of("pool_a", "USDC", "WETH")).value();
    fields::MetricRegistry metrics;
    // Before the registration is applied, the registry lacks the pool's parsers, so describe
    // fails.
    EXPECT_FALSE(native->describe(metrics.registry()).ok());
    ASSERT_TRUE(fields::apply_observable_registration(metrics.registry(), native->registration().value().value()).ok());
    const auto description = native->describe(metrics.registry()).value();
    EXPECT_EQ(description.protocol_ids, std::vector{protocol_id("pool_a")});
    EXPECT_TRUE(description.aggregation_targets.empty());
    // Each rule's source is parsed as an actor field of the pool, in rule order.
    ASSERT_EQ(description.aggregation_outputs.size(), 2u);
    EXPECT_EQ(description.aggregation_outputs[0].from.field.as<fields::FieldActorUniswapV3>()->kind,
              fields::FieldActorUniswapV3::Kind::TotalFees);
    EXPECT_EQ(description.aggregation_outputs[1].from.field.as<fields::FieldActorUniswapV3>()->kind,
              fields::FieldActorUniswapV3::Kind::NetPosition);
}

TEST(PoolObservable, TheRegistryTakesTheRegistration) {
    fields::MetricRegistry metrics;
    fields::SimulatorRegistry& registry = metrics.registry();
    ASSERT_TRUE(
        fields::apply_observable_registration(registry, registration_of(pool_of("pool_a", "USDC", "WETH"))).ok());
    ASSERT_TRUE(
        fields::apply_observable_registration(registry, registration_of(pool_of("pool_b", "WETH", "DAI"))).ok());
    // The whitelists of the two shared parsers become the union of all registered tokens, in order
    // of first appearance and without repeats.
    EXPECT_EQ(whitelist_texts(registry.find_parser<fields::CommonFieldParser>()->whitelist()),
              (std::vector<std::string>{"USDC", "WETH", "DAI"}));
    EXPECT_EQ(whitelist_texts(registry.find_parser<fields::ActorAnyProtocolFieldParser>()->whitelist()),
              (std::vector<std::string>{"USDC", "WETH", "DAI"}));
    EXPECT_TRUE(SimulationField::parse(registry, "pool_a.total_volume:{token=\"WETH\"}").ok());
    // Each pool's own parser keeps its own whitelist: USDC is not a token of pool_b.
    EXPECT_FALSE(SimulationField::parse(registry, "pool_b.total_volume:{token=\"USDC\"}").ok());

    // "all" and "common" are reserved ids and are refused; registering pool_a a second time is
    // refused too.
    for (const char* reserved : {"all", "common"}) {
        const auto refused =
            fields::apply_observable_registration(registry, registration_of(pool_of(reserved, "USDC", "WETH")));
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.error().message(),
                  std::string("Cannot add ") + reserved + " protocol with reserved word '" + reserved + "'");
    }
    EXPECT_FALSE(
        fields::apply_observable_registration(registry, registration_of(pool_of("pool_a", "USDC", "WETH"))).ok());
}

class Observe : public PoolProtocol {
protected:
    // nullopt asks for all metrics; otherwise the requested fields are passed as a span, with the
    // fixture's time and a fixed 10.
    Result<simulator::ObservedValues, Error> observe(std::optional<std::vector<SimulationField>> requested) {
        const auto& pool = *shared.protocols().at(protocol_id("pool_a"))->as_observable();
        if (!requested) return pool.observe(std::nullopt, time, 10, shared.as_ref());
        return pool.observe(std::span<const SimulationField>(*requested), time, 10, shared.as_ref());
    }
};

TEST_F(Observe, OnlyThePoolsOwnMetricsAreObserved) {
    const SimulationField pool_metric(
        fields::ProtocolField{fields::DynField::make(fields::FieldUniswapV3{fields::FieldUniswapV3::Kind::DexSpot, {}}),
                              protocol_id("pool_a")});
    const SimulationField actor_metric(fields::ActorProtocolField{
        fields::DynField::make(fields::FieldActorUniswapV3{fields::FieldActorUniswapV3::Kind::NetPosition, {}}),
        protocol_id("pool_a"), ident("alice")});
    // global is a base field with no protocol; foreign is a global field wrapped as if it belonged
    // to pool_a.
    const SimulationField global(fields::BaseField{fields::DynField::make(fields::GlobalField{})});
    const SimulationField foreign(
        fields::ProtocolField{fields::DynField::make(fields::GlobalField{}), protocol_id("pool_a")});

    // No request and an empty request both succeed, as does a list of only the pool's and its
    // actor's metrics.
    EXPECT_TRUE(observe(std::nullopt).ok());
    EXPECT_TRUE(observe(std::vector<SimulationField>{}).ok());
    EXPECT_TRUE(observe(std::vector<SimulationField>{pool_metric, actor_metric}).ok());
    for (const SimulationField& refused : {global, foreign}) {
        // The error names the first unsupported field in the list even when global follows it, so
        // in the global case the message names global.
        const auto result = observe(std::vector<SimulationField>{pool_metric, refused, global});
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().message(), "Metric " + refused.debug_text() + " is not supported by observer");
    }
}

}  // namespace
}  // namespace ombrelix::protocols::testing
