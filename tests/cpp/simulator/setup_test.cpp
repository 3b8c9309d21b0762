// Simulator::setup: protocols, the field-parser registry, the observers of each protocol, the aggregations
// and the random generator.
#include <gtest/gtest.h>

#include "ombrelix/fields/whitelist_field_parser.hpp"
#include "simulator/simulator_fixture.hpp"

namespace ombrelix::simulator {
namespace {

using namespace testing;

// Runs setup on the builder and returns the whole chain of error messages, or the text "no error"
// when setup succeeds, so each refusal reason can be compared as one string.
std::string setup_error(SimulatorBuilder b) {
    auto simulator = Simulator::setup(std::move(b));
    return simulator.ok() ? "no error" : simulator.error().full_chain();
}

// A scripted protocol whose handler returns an empty success for every request, so only its id
// matters to these tests.
std::unique_ptr<ScriptedProtocol> protocol(std::string_view id) {
    return std::make_unique<ScriptedProtocol>(
        id, [](const ScriptedProtocol&, SharedStateCtx&, TxRequest&&) { return Result<void, Error>(); });
}

// Collects the text of each whitelist symbol in whitelist order, so the tests can compare the
// order as well as the contents.
std::vector<std::string> texts(const fields::Whitelist& whitelist) {
    std::vector<std::string> out;
    for (const auto& symbol : whitelist.symbols()) out.emplace_back(symbol.text());
    return out;
}

// A simulator's parts are read-only outside it: only its step changes them.
template <class S>
concept PartsWritable = requires(S& s) { s.current_block = 1; } || requires(S& s) { s.generators.clear(); } ||
                        requires(S& s) { s.generators().clear(); } ||
                        requires(S& s) { s.shared_state().spot_oracle() = s.shared_state().spot_oracle(); } ||
                        requires(S& s) { s.observable_mapping().clear(); } || requires(S& s) { s.rng().state = 1; };
// Each alternative in the concept tries one write through a non-const simulator; if any of them
// compiles, the concept holds and this assertion fails the build.
static_assert(!PartsWritable<Simulator>);

TEST(Setup, AnEmptyBuilder) {
    // With nothing added, setup starts at the builder's first block and leaves no observables, no
    // aggregations and no pending transactions.
    auto simulator = Simulator::setup(builder(42, 50)).value();
    EXPECT_TRUE(simulator.observable_mapping().empty());
    EXPECT_TRUE(simulator.aggregations().empty());
    EXPECT_EQ(simulator.current_block(), 42u);
    EXPECT_EQ(simulator.observe_all_interval(), 100u);
    EXPECT_TRUE(simulator.collect_all_observables());
    EXPECT_TRUE(simulator.mem_pool().tx.empty());
}

TEST(Setup, RefusedBuilders) {
    {
        // Two protocols with the same id in one builder are refused.
        auto b = builder(0, 10);
        b.add_protocol(protocol("pool"));
        b.add_protocol(protocol("pool"));
        EXPECT_EQ(setup_error(std::move(b)), "Protocol pool already exists");
    }
    {
        // The same id placed once in the shared-state builder and once in the simulator builder is
        // refused with the same message as a duplicate in one builder.
        auto shared = shared_builder();
        shared.protocols.emplace(protocol_id("pool"), protocol("pool"));
        auto b = builder(0, 10, std::move(shared));
        b.add_protocol(protocol("pool"));
        EXPECT_EQ(setup_error(std::move(b)), "Protocol pool already exists");
    }
    {
        auto b = builder(0, 10);
        NoTokenLookup lookup;
        // The builder accepts the same actor twice; the duplicate is refused only when setup runs.
        ASSERT_TRUE(b.add_actor(actor("alice"), lookup).ok());
        ASSERT_TRUE(b.add_actor(actor("alice"), lookup).ok());
        EXPECT_EQ(setup_error(std::move(b)), "Actor already exists alice");
    }
    // Each reserved word, used as the protocol name in an observable generator's entry, is
    // refused, and the message names the word twice.
    for (const std::string reserved : {"all", "common"}) {
        auto b = builder(0, 10);
        auto generator = std::make_unique<TestGenerator>();
        generator->observable = true;
        generator->registered.emplace();
        generator->registered->protocol_entries.emplace_back(reserved, std::make_unique<fields::EmptyFieldParser>(),
                                                             std::make_unique<fields::EmptyFieldParser>());
        b.add_tx_generator(std::move(generator));
        EXPECT_EQ(setup_error(std::move(b)),
                  "Cannot add " + reserved + " protocol with reserved word '" + reserved + "'");
    }
    {
        auto b = builder(0, 10);
        NoTokenLookup lookup;
        // A metric path that names no known field fails at setup, and the message starts with the
        // path before the parser's own reason.
        ASSERT_TRUE(b.add_actor(actor("alice", {}, {"alice.all.no_such_metric"}), lookup).ok());
        EXPECT_TRUE(setup_error(std::move(b)).starts_with("Failed to parse metric 'alice.all.no_such_metric': "));
    }
}

TEST(Setup, TheSpotOraclesTokensComeFirstInTheWhitelists) {
    // The spot oracle is built around USDC, and two custom processes add ETH against USDC and WBTC
    // against ETH.
    SpotOracleBuilder spot(token("USDC"));
    for (const auto& [base, quote] : {std::pair{"ETH", "USDC"}, std::pair{"WBTC", "ETH"}}) {
        ASSERT_TRUE(spot.add_custom_process(core::TokenSymbolPair::of(token(base), token(quote)).value(),
                                            {record::UtcDateTime{}}, {num::Decimal::from_u64(2)})
                        .ok());
    }
    auto b = builder(0, 10, SharedStateBuilder::create(std::move(spot)).value());
    auto generator = std::make_unique<TestGenerator>();
    generator->observable = true;
    generator->registered.emplace();
    generator->registered->common_tokens = {"DAI", "ETH"};
    b.add_tx_generator(std::move(generator));
    auto simulator = Simulator::setup(std::move(b)).value();
    auto& registry = simulator.shared_state().registry();
    // USDC, the oracle's quote token, comes first, then the tokens of the custom processes in the
    // order they were added, ETH then WBTC. Then come the generator's common tokens, and since ETH
    // is already present only DAI is appended.
    const std::vector<std::string> expected{"USDC", "ETH", "WBTC", "DAI"};
    // The common parser and the any-protocol actor parser must carry the same list in the same
    // order.
    EXPECT_EQ(texts(registry.find_parser<fields::CommonFieldParser>()->whitelist()), expected);
    EXPECT_EQ(texts(registry.find_parser<fields::ActorAnyProtocolFieldParser>()->whitelist()), expected);
}

TEST(Setup, ObserversAreKnownByTheirPlaceAmongAllGenerators) {
    auto b = builder(0, 10);
    // A generator that is not observable still takes a place among the generators but owns nothing
    // in the mapping.
    b.add_tx_generator(std::make_unique<TestGenerator>("quiet"));
    NoTokenLookup lookup;
    ASSERT_TRUE(b.add_actor(actor("alice"), lookup).ok());
    auto observable = std::make_unique<TestGenerator>("loud");
    observable->observable = true;
    observable->description = [](const fields::SimulatorRegistry&) {
        fields::ObservableDescription d;
        // The description lists the same protocol id twice.
        d.protocol_ids = {protocol_id("pool"), protocol_id("pool")};
        return d;
    };
    b.add_tx_generator(std::move(observable));
    b.add_protocol(protocol("pool"));
    // The loud generator is the third item added, after the quiet generator and the actor, and it
    // is entered as generator 2.
    auto simulator = Simulator::setup(std::move(b)).value();
    const auto& mapping = simulator.observable_mapping();
    for (const char* id : {"all", "common", "variables"}) {
        ASSERT_TRUE(mapping.contains(protocol_id(id))) << id;
        // Each of the reserved ids all, common and variables is entered once, for the owner at
        // place 1.
        EXPECT_EQ(mapping.at(protocol_id(id)), std::vector{ObservableOwner::generator(1)}) << id;
    }
    // Listed twice in the description, entered twice; the scripted protocol is no observable.
    EXPECT_EQ(mapping.at(protocol_id("pool")),
              (std::vector{ObservableOwner::generator(2), ObservableOwner::generator(2)}));
}

TEST(Setup, AggregationTargetsAndOutputs) {
    {
        // A target on a protocol the description does not list.
        auto b = builder(0, 10);
        NoTokenLookup lookup;
        ASSERT_TRUE(b.add_actor(actor("alice"), lookup).ok());
        auto generator = std::make_unique<TestGenerator>();
        generator->observable = true;
        // The description parses a starred target on the all protocol but leaves protocol_ids
        // empty, so the target lies on a protocol this observable does not own.
        generator->description =
            [](const fields::SimulatorRegistry& registry) -> Result<fields::ObservableDescription, Error> {
            fields::ObservableDescription d;
            d.aggregation_targets = OMBRELIX_TRY(
                fields::parse_aggregation_targets(std::vector<std::string>{"*.all.net_position"}, registry));
            return d;
        };
        b.add_tx_generator(std::move(generator));
        const std::string error = setup_error(std::move(b));
        // The error begins with the debug text of the whole description.
        EXPECT_TRUE(error.starts_with("ObservableDescription { protocol_ids: [], aggregation_targets: [")) << error;
        EXPECT_TRUE(error.ends_with(" is invalid, aggregation targets must be owned by the observable")) << error;
    }
    {
        // An output into a field nobody declared as a target.
        auto b = builder(0, 10);
        NoTokenLookup lookup;
        ASSERT_TRUE(b.add_actor(actor("alice"), lookup).ok());
        auto generator = std::make_unique<TestGenerator>();
        generator->observable = true;
        generator->description =
            [](const fields::SimulatorRegistry& registry) -> Result<fields::ObservableDescription, Error> {
            fields::ObservableDescription d;
            // The output writes into pnl, which no target of this description declares.
            d.aggregation_outputs.push_back(
                OMBRELIX_TRY(fields::parse_aggregation_mapping("*.all.net_position -> *.all.pnl", registry)));
            return d;
        };
        b.add_tx_generator(std::move(generator));
        const std::string error = setup_error(std::move(b));
        EXPECT_TRUE(error.starts_with("expected ActorProtocolField { field: DynField(Pnl)")) << error;
        EXPECT_TRUE(error.ends_with(" to exist as aggregation target")) << error;
    }
    {
        // Total fees summing total holding, which sums total fees.
        auto b = builder(0, 10);
        NoTokenLookup lookup;
        ASSERT_TRUE(b.add_actor(actor("alice"), lookup).ok());
        auto generator = std::make_unique<TestGenerator>();
        generator->observable = true;
        generator->description =
            [](const fields::SimulatorRegistry& registry) -> Result<fields::ObservableDescription, Error> {
            fields::ObservableDescription d;
            // The two rules feed each other and form a cycle. Either field may be reported, so
            // only the common prefix of the message is checked.
            for (const char* rule :
                 {"*.all.total_fees -> *.all.total_holding", "*.all.total_holding -> *.all.total_fees"}) {
                d.aggregation_outputs.push_back(OMBRELIX_TRY(fields::parse_aggregation_mapping(rule, registry)));
            }
            return d;
        };
        b.add_tx_generator(std::move(generator));
        const std::string error = setup_error(std::move(b));
        EXPECT_TRUE(error.starts_with("aggregation of ActorProtocolField { field: DynField(")) << error;
        EXPECT_TRUE(error.ends_with(" depends on itself")) << error;
    }
}

TEST(Setup, WithoutAnActorStarredTargetsAddNothing) {
    auto b = builder(0, 10);
    // With no actor, the starred targets of the core observables match no actor field, so setup
    // builds no aggregation.
    b.add_tx_generator(std::make_unique<CoreObservables>());
    auto simulator = Simulator::setup(std::move(b)).value();
    EXPECT_TRUE(simulator.aggregations().empty());
}

unsigned __int128 u128(std::string_view digits) {
    unsigned __int128 value = 0;
    // Accumulates the decimal digits from the left; for example, "12" becomes 1 * 10 + 2 = 12.
    for (const char c : digits) value = value * 10 + static_cast<unsigned>(c - '0');
    return value;
}

TEST(Setup, TheRandomGeneratorIsSeeded) {
    auto unseeded = Simulator::setup(builder(0, 10)).value();
    // The expected state and increment are written as decimal text and parsed, because a 128-bit
    // value has no literal form.
    EXPECT_TRUE(unseeded.rng().state == u128("177687447386564908386582564173133066434"));
    EXPECT_TRUE(unseeded.rng().increment == u128("338275764078830645868311442796369400017"));
    auto b = builder(0, 10);
    // A seed of zero gives the same generator as leaving the seed unset, while seed 7 gives a
    // different one.
    b.rng_seed = 0;
    EXPECT_EQ(Simulator::setup(std::move(b)).value().rng(), unseeded.rng());
    auto seeded = builder(0, 10);
    seeded.rng_seed = 7;
    EXPECT_NE(Simulator::setup(std::move(seeded)).value().rng(), unseeded.rng());
}

TEST(Setup, DefaultObserveInterval) {
    // From block 0, a span of 50 blocks gives 1 and a span of 1000 gives 10; bounds given as 1000
    // then 0 also give 10.
    EXPECT_EQ(default_observe_interval(0, 50), 1u);
    EXPECT_EQ(default_observe_interval(0, 1000), 10u);
    EXPECT_EQ(default_observe_interval(1000, 0), 10u);
    // Equal bounds give 1, and a run with no stop block gives 100.
    EXPECT_EQ(default_observe_interval(5, 5), 1u);
    EXPECT_EQ(default_observe_interval(5, std::nullopt), 100u);
}

}  // namespace
}  // namespace ombrelix::simulator
