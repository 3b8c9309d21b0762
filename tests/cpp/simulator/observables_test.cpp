// The observables of a step: series of metrics and their merge, the standard description of a protocol.
#include <gtest/gtest.h>

#include "ombrelix/fields/actor_any_protocol_field.hpp"
#include "ombrelix/fields/global_field.hpp"
#include "ombrelix/fields/metric_registry.hpp"
#include "ombrelix/fields/whitelist_field_parser.hpp"
#include "ombrelix/simulator/actor.hpp"
#include "ombrelix/simulator/aggregations.hpp"
#include "ombrelix/simulator/core_field_values.hpp"
#include "ombrelix/simulator/core_observables.hpp"
#include "ombrelix/simulator/metrics.hpp"
#include "ombrelix/simulator/observable.hpp"
#include "simulator/simulator_fixture.hpp"

namespace ombrelix::simulator {
namespace {

using namespace testing;

// The series tests need only some comparable field; a global field wrapped as a base field serves.
fields::SimulationField some_field() {
    return fields::SimulationField(fields::BaseField{fields::DynField::make(fields::GlobalField{})});
}

// Builds a series from (block, decimal text) pairs in the order given, with no sorting, so callers
// pass ascending blocks.
MetricSeries series(std::initializer_list<std::pair<std::uint64_t, const char*>> points) {
    MetricSeries out;
    for (const auto& [block, value] : points) out.push_back({block, dec(value)});
    return out;
}

TEST(MetricSeries, InsertKeepsBlockOrderAndOnePointPerBlock) {
    MetricSeries s = series({{3, "1"}, {7, "2"}});
    // Block 5 falls between 3 and 7 and is placed there.
    insert_point(s, 5, dec("9"));
    EXPECT_EQ(s, series({{3, "1"}, {5, "9"}, {7, "2"}}));
    // A point at an existing block replaces that block's value instead of adding a second point.
    insert_point(s, 7, dec("4"));
    EXPECT_EQ(s, series({{3, "1"}, {5, "9"}, {7, "4"}}));
    // Extending merges by block: block 1 goes first, and the incoming 5 at block 5 replaces 9.
    extend_series(s, series({{1, "0"}, {5, "5"}}));
    EXPECT_EQ(s, series({{1, "0"}, {3, "1"}, {5, "5"}, {7, "4"}}));
}

TEST(MetricSeries, MergeReportsBlocksAlreadyPresent) {
    const auto field = some_field();
    MetricSeries apart = series({{10, "1"}, {12, "3"}});
    // Disjoint blocks merge in order and report no collisions.
    EXPECT_TRUE(merge_field_series(apart, field, series({{11, "2"}})).empty());
    EXPECT_EQ(apart, series({{10, "1"}, {11, "2"}, {12, "3"}}));

    MetricSeries single = series({{10, "1"}});
    // Block 10 is in both series, so it is reported once for the field, and the incoming value 2
    // is kept.
    const auto collisions = merge_field_series(single, field, series({{10, "2"}, {11, "3"}}));
    ASSERT_EQ(collisions.size(), 1u);
    EXPECT_EQ(collisions[0].field, field);
    EXPECT_EQ(collisions[0].block, 10u);
    EXPECT_EQ(single, series({{10, "2"}, {11, "3"}}));
}

TEST(Metrics, FromStepGivesOnePointPerField) {
    EXPECT_TRUE(Metrics::from_step(SingleStepObservables{}).empty());
    // At block 42 one field has no value; it still gets a one-point series whose value is empty.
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
    // For a registered protocol the standard description holds its id, no aggregation targets and
    // two outputs: total fees first, then total holding.
    const auto description = standard_protocol_description(protocol_id("pool1"), registry).value();
    EXPECT_EQ(description.protocol_ids, std::vector{protocol_id("pool1")});
    EXPECT_TRUE(description.aggregation_targets.empty());
    ASSERT_EQ(description.aggregation_outputs.size(), 2u);
    const auto& fees = description.aggregation_outputs[0];
    EXPECT_EQ(fees.from.protocol, protocol_id("pool1"));
    // Both ends of the first rule are TotalFees fields, and the rule's source carries the protocol
    // id.
    EXPECT_EQ(fees.from.field.as<fields::ActorAnyProtocolField>()->kind,
              fields::ActorAnyProtocolField::Kind::TotalFees);
    EXPECT_EQ(fees.to.field.as<fields::ActorAnyProtocolField>()->kind, fields::ActorAnyProtocolField::Kind::TotalFees);
    EXPECT_EQ(description.aggregation_outputs[1].to.field.as<fields::ActorAnyProtocolField>()->kind,
              fields::ActorAnyProtocolField::Kind::TotalHolding);

    // A registry that cannot read the rules gives its error.
    fields::MetricRegistry empty;
    // This registry has no "pool1" and no parser for the rules, so the parse error is returned.
    EXPECT_FALSE(standard_protocol_description(protocol_id("pool1"), empty.registry()).ok());
}

// ---- aggregates

fields::SimulationField field_named(std::string_view name) {
    // Distinct global fields stand in for any field: the kind and a name make them differ.
    static std::map<std::string, fields::SimulationField> made;
    // Cached by name so that a name always yields an equal field, which the Aggregations tests
    // rely on when comparing.
    auto found = made.find(std::string(name));
    if (found != made.end()) return found->second;
    // The kind alternates with the count already made, and the protocol id built from the name
    // keeps fields apart even when their kinds match.
    const auto kind =
        made.size() % 2 == 0 ? fields::GlobalField::Kind::CurrentTime : fields::GlobalField::Kind::LastUpdate;
    const auto protocol = protocol_id(name);
    fields::SimulationField field(fields::ProtocolField{fields::DynField::make(fields::GlobalField{kind}), protocol});
    return made.emplace(std::string(name), field).first->second;
}

TEST(Aggregations, SumsPresentValues) {
    const auto total = field_named("total");
    const auto a = field_named("a");
    const auto b = field_named("b");
    const auto empty = field_named("empty");
    // "total" sums a and b; "empty" has no inputs.
    auto aggregations = Aggregations::make({{total, {a, b}}, {empty, {}}}).value();
    fields::MetricRegistry registry;

    ObservedValues values{{a, dec("1.5")}, {b, dec("2.25")}};
    ASSERT_TRUE(aggregations.compute(values, registry.registry()).ok());
    // 1.5 + 2.25 = 3.75; an aggregate without inputs is 0.
    EXPECT_EQ(values.at(total), dec("3.75"));
    EXPECT_EQ(values.at(empty), dec("0"));

    values = {{a, dec("1.5")}, {b, std::nullopt}};
    ASSERT_TRUE(aggregations.compute(values, registry.registry()).ok());
    // One valueless input makes the whole aggregate valueless, not a partial sum.
    EXPECT_EQ(values.at(total), std::nullopt);

    values = {{a, dec("1.5")}};
    // An input missing from the map is an error, not a zero.
    auto missing = aggregations.compute(values, registry.registry());
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(missing.error().message().starts_with("expected metric ")) << missing.error().message();
    EXPECT_TRUE(missing.error().message().ends_with(" which does not exist")) << missing.error().message();

    // Only the aggregates asked for.
    values = {{a, dec("1")}, {b, dec("2")}};
    const FieldSet only{empty};
    // With a required set only "empty" is computed, so total is never written.
    ASSERT_TRUE(aggregations.compute(values, registry.registry(), &only).ok());
    EXPECT_FALSE(values.contains(total));
}

TEST(Aggregations, NestedAggregatesAreComputedInputsFirst) {
    const auto outer = field_named("outer");
    const auto inner = field_named("inner");
    const auto x = field_named("x");
    // Declared outer first; computed inner first.
    auto aggregations = Aggregations::make({{outer, {inner, x}}, {inner, {x}}}).value();
    EXPECT_EQ(aggregations.entries()[0].aggregate, inner);
    fields::MetricRegistry registry;
    ObservedValues values{{x, dec("2")}};
    ASSERT_TRUE(aggregations.compute(values, registry.registry()).ok());
    // inner = x = 2, then outer = inner + x = 4.
    EXPECT_EQ(values.at(outer), dec("4"));

    FieldSet required{outer};
    // Inputs are added transitively: outer brings inner, and inner brings x.
    aggregations.add_inputs_of_required(required);
    EXPECT_EQ(required, (FieldSet{outer, inner, x}));

    auto cycle = Aggregations::make({{outer, {inner}}, {inner, {outer}}});
    ASSERT_FALSE(cycle.ok());
    // A two-field cycle is refused at make, and the error names the field that depends on itself.
    EXPECT_EQ(cycle.error().message(), "aggregation of " + outer.debug_text() + " depends on itself");
}

// ---- the simulator's own fields

struct Market {
    // Holds what core field evaluation reads: the registry with its whitelists, the wallets, the
    // spot oracle and the run's time.
    fields::MetricRegistry registry;
    AddressBook book;
    SpotOracle oracle;
    SimulationTime time = SimulationTime::make(0, 10);
};

// Tokens ETH, USDC, WETH (sorted), numeraire USDC, ETH at 2000 USDC; both whitelists [USDC, ETH, WETH].
Market market() {
    // USDC is the numeraire, and one custom point prices ETH/USDC at 2000.
    SpotOracleBuilder spot(token("USDC"));
    EXPECT_TRUE(spot.add_custom_process(core::TokenSymbolPair::of(token("ETH"), token("USDC")).value(),
                                        {record::UtcDateTime{}}, {num::Decimal::from_u64(2000)})
                    .ok());
    // Aggregate order fills registry, book and oracle; time keeps its default.
    Market m{fields::MetricRegistry{}, AddressBook{}, spot.build().value()};
    // A token the oracle lists without a way to price it.
    m.oracle.tokens.push_back(token("WETH"));
    fields::ObservableRegistration tokens;
    // alice and bob are both registered, but only tests that create a wallet give one to alice;
    // bob never has one.
    tokens.common_tokens = {"USDC", "ETH", "WETH"};
    tokens.agent_ids = {"alice", "bob"};
    EXPECT_TRUE(fields::apply_observable_registration(m.registry.registry(), tokens).ok());
    return m;
}

CoreFieldContext context(Market& m, const SimulationClock& clock) {
    auto& registry = m.registry.registry();
    // The whitelists come from the two parsers that the registration installed in the market's
    // registry.
    return {registry.find_parser<fields::CommonFieldParser>()->whitelist(),
            registry.find_parser<fields::ActorAnyProtocolFieldParser>()->whitelist(),
            clock,
            0,
            m.book,
            m.oracle};
}

TEST(CoreFields, ValuesFromTheSharedState) {
    Market m = market();
    Wallet wallet{.actor_name = ident("alice")};
    wallet.tokens_metadata.emplace(token("USDC"), metadata("USDC", 6));
    wallet.tokens_metadata.emplace(token("ETH"), metadata("ETH", 18));
    wallet.holdings.emplace(token("USDC"), amount("5000000"));
    wallet.holdings.emplace(token("ETH"), amount("1500000000000000000"));
    ASSERT_TRUE(m.book.create_wallet(ident("alice"), wallet).ok());
    const SimulationClock clock(m.time, 0);
    const auto c = context(m, clock);
    const auto& registry = m.registry.registry();
    // Parses a metric name and evaluates it; value() fails the test on any error.
    const auto value_of = [&](std::string_view text) {
        return evaluate_common_or_wallet_field(fields::SimulationField::parse(registry, text).value(), c).value();
    };

    EXPECT_EQ(value_of("common.market_spot:{pair=\"ETH/USDC\"}").value, dec("2000"));
    // 1,500,000,000,000,000,000 raw units with 18 decimals give 1.5.
    EXPECT_EQ(value_of("alice.all.wallet_holdings:{token=\"ETH\"}").value, dec("1.5"));
    EXPECT_EQ(value_of("alice.all.wallet_holdings:{token=\"WETH\"}").value, dec("0"));  // no metadata
    // 5 USDC plus 1.5 ETH at 2000 gives 5 + 3000 = 3005 in USDC.
    EXPECT_EQ(value_of("alice.all.net_position").value, dec("3005"));
    // bob has no wallet, so his holding has no value, yet his net position is 0.
    EXPECT_EQ(value_of("bob.all.wallet_holdings:{token=\"ETH\"}").kind, CoreFieldValue::Kind::NoValue);
    EXPECT_EQ(value_of("bob.all.net_position").value, dec("0"));
    // pnl is not evaluated here: the result is NotHandled rather than an error.
    EXPECT_EQ(value_of("alice.all.pnl").kind, CoreFieldValue::Kind::NotHandled);

    // A priced holding without metadata fails the net position; WETH has no price and is left out.
    Wallet& held = *m.book.wallet(*m.book.address_of(ident("alice")));
    // WETH is held but has no price, so the net position stays 3005.
    held.holdings.emplace(token("WETH"), amount("1"));
    EXPECT_EQ(value_of("alice.all.net_position").value, dec("3005"));
    // ETH is priced and held, so losing its metadata turns the net position into an error.
    held.tokens_metadata.erase(token("ETH"));
    auto failed =
        evaluate_common_or_wallet_field(fields::SimulationField::parse(registry, "alice.all.net_position").value(), c);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().message(), "Token ETH metadata not initialized in actor alice wallet");

    // A pair the oracle cannot price fails the market spot.
    EXPECT_FALSE(evaluate_common_or_wallet_field(
                     fields::SimulationField::parse(registry, "common.market_spot:{pair=\"WETH/USDC\"}").value(), c)
                     .ok());
}

TEST(CoreFields, EnumerationOrder) {
    Market m = market();
    Wallet wallet{.actor_name = ident("alice")};
    // No DAI field appears in the list below.
    wallet.holdings.emplace(token("DAI"), amount("1"));  // not whitelisted
    ASSERT_TRUE(m.book.create_wallet(ident("alice"), wallet).ok());
    const SimulationClock clock(m.time, 0);
    std::vector<std::string> names;
    const auto& registry = m.registry.registry();
    // The callback gets each shape in order and builds its metric name; any error it returned
    // would end the enumeration.
    ASSERT_TRUE(enumerate_core_fields(registry.actors(), context(m, clock), [&](const CoreFieldShape& shape) {
                    names.push_back(registry.metric_name(shape.make()).value());
                    return Result<void, Error>();
                }).ok());
    // Oracle tokens ETH, USDC, WETH sit at whitelist positions 1, 0, 2.
    EXPECT_EQ(names, (std::vector<std::string>{
                         "alice.all.net_position", "bob.all.net_position", "common.market_spot:{pair=\"ETH/USDC\"}",
                         "common.market_spot:{pair=\"USDC/ETH\"}", "common.market_spot:{pair=\"ETH/WETH\"}",
                         "common.market_spot:{pair=\"WETH/ETH\"}", "common.market_spot:{pair=\"USDC/WETH\"}",
                         "common.market_spot:{pair=\"WETH/USDC\"}"}));
}

// ---- actors

TEST(Actor, ItsQueueCountsTheRequestsSubmitted) {
    // A new actor has handed out no handle.
    Actor alice(ident("alice"), core::EthAddr{});
    std::vector<PendingQueue> queues;
    alice.add_queues_with_requests(queues);
    EXPECT_TRUE(queues.empty());  // no handle given out
    const ActorHandle handle = alice.handle();
    handle.submit(request_for("pool", {}, 0.0, "a1"));
    handle.submit(request_for("pool", {}, 0.0, "a2"));
    alice.add_queues_with_requests(queues);
    // After two submissions the actor's queue is added once; queues compare as shared handles.
    EXPECT_EQ(queues, std::vector{alice.pending_txs()});
    EXPECT_EQ(alice.pending_txs()->size(), 2u);
    // The restored actor holds its own copy of the queued requests, so draining the original
    // leaves it with 2.
    const Actor restored = restored_actor(saved_actor(alice));  // a saved queue comes back queued
    EXPECT_EQ(alice.pending_txs()->drain().size(), 2u);
    EXPECT_EQ(alice.pending_txs()->size(), 0u);
    EXPECT_EQ(restored.pending_txs()->size(), 2u);
}

TEST(CoreObservables, HandsOutQueuesAndHints) {
    SharedState shared = make_shared_state();
    const SimulationTime time = SimulationTime::make(0, 10);
    Metrics none;
    CoreObservables empty;
    // With no actors there is nothing to send now and never a next block.
    auto nothing = empty.next(SimulationClock(time, 3), shared, {}, none).value();
    EXPECT_TRUE(nothing.now.empty());
    EXPECT_TRUE(nothing.next_block.is_never());

    Actor alice(ident("alice"), core::EthAddr{});
    Actor bob(ident("bob"), core::EthAddr{});
    alice.handle().submit(request_for("pool", {}, 0.0, "a1"));
    bob.handle().submit(request_for("pool", {}, 0.0, "b1"));
    alice.handle().submit(request_for("pool", {}, 0.0, "a2"));
    // Built from both actors, whose queues the clone shares.
    CoreObservables core({alice, bob});
    const std::unique_ptr<TxGenerator> copy = core.clone();
    std::vector<PendingQueue> queues;
    copy->add_queues_with_requests(queues);
    EXPECT_EQ(queues, (std::vector<PendingQueue>{alice.pending_txs(), bob.pending_txs()}));  // shared by the copy
    auto taken = core.next(SimulationClock(time, 3), shared, {}, none).value();
    std::vector<std::string> sources;
    for (const auto& r : taken.now) sources.emplace_back(r.source.view());
    // Requests come out queue by queue in actor order, so b1 follows a2 although it was submitted
    // first.
    EXPECT_EQ(sources, (std::vector<std::string>{"a1", "a2", "b1"}));
    // The hint is the block after the current block 3.
    EXPECT_EQ(taken.next_block, NextBlock::at(4));
    // The queues were drained, so a second call at the same block gives nothing.
    EXPECT_TRUE(core.next(SimulationClock(time, 3), shared, {}, none).value().now.empty());
    queues.clear();
    copy->add_queues_with_requests(queues);
    // Drained queues are no longer added.
    EXPECT_TRUE(queues.empty());
    EXPECT_EQ(core.id().view(), "__core__");

    // No metric required: nothing asked, no hint.
    auto required = core.required_observables(shared.registry(), SimulationClock(time, 3)).value();
    EXPECT_TRUE(required.now.empty());
    EXPECT_TRUE(required.next_block.is_never());
}

}  // namespace
}  // namespace ombrelix::simulator
