/*
 * Tests EventBasedTxGenerator on several counts: when events fall due and in what order, how
 * events before the start block are settled, how repeats advance and saturate, how per-action
 * conditions are checked against recorded metrics, which observables due events need, and how its
 * tagged JSON form is written and read back. Helpers give an event without actions one action
 * named after it plus _act, and each request's source is its action's name, so the sources
 * Steps::ask returns show which actions ran. Tests with conditions call initialize, or resume on a
 * read-back generator, before asking.
 */
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fields/registry_fixture.hpp"
#include "ombrelix/config/event_based_tx_generator.hpp"
#include "ombrelix/config/event_based_tx_generator_form.hpp"
#include "ombrelix/record/json_reader.hpp"
#include "ombrelix/record/json_writer.hpp"
#include "ombrelix/simulator/generic_payload.hpp"
#include "ombrelix/simulator/open_families.hpp"
#include "ombrelix/simulator/shared_state.hpp"
#include "ombrelix/simulator/simulation_time.hpp"
#include "support/log_capture.hpp"
#include "support/tagged_generator_json.hpp"

namespace ombrelix::config {
namespace {

using simulator::TxRequest;
// The largest block number; settling and repeating are shown to stop there instead of wrapping.
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

// Built on first call and kept in a function-local static, so every test and every field parse
// share it.
const fields::SimulatorRegistry& registry() {
    static const fields::MetricRegistry metrics = fields::testing::test_registry();
    return metrics.registry();
}

core::Identifier ident(std::string_view text) { return core::Identifier::create(text).value(); }
fields::SimulationField field(std::string_view name) {
    // Parses a name against the test registry; value() assumes the name is one it knows.
    return fields::SimulationField::parse(registry(), name).value();
}

TxRequest request(std::string_view source) {
    // Every request targets the pool with an empty sender and a swap payload. Only source varies,
    // carrying the action's name so fired actions can be told apart.
    return TxRequest{core::IdentifierOrAddr::create("pool").value(), core::SharedStr(source), core::EthAddr{}, 0.0,
                     simulator::make_payload(simulator::GenericPayload{ident("swap"), {}})};
}

ActorAction action(std::string_view name, std::optional<std::string> condition = std::nullopt) {
    std::optional<expr::ConditionCell> cell;
    // The condition is kept as text. A malformed one is accepted here and refused only by
    // initialize, as ABadConditionFailsInitialization shows.
    if (condition) cell.emplace(*condition);
    return ActorAction(ident(name), std::move(cell), request(name));
}

ActorEvent event(std::string_view name, std::uint64_t at, std::optional<std::uint64_t> repeat = std::nullopt,
                 std::vector<ActorAction> actions = {}) {
    // An event given no actions gets one named name_act, which is what the scheduling tests look
    // for.
    if (actions.empty()) actions.push_back(action(std::string(name) + "_act"));
    return ActorEvent{core::SharedStr(name), at, repeat, std::move(actions), {}};
}

EventBasedTxGenerator generator(std::vector<ActorEvent> events, std::uint64_t start = 0) {
    // create refuses a zero repeat and settles events due before start. A failure is recorded by
    // EXPECT_TRUE before value() is taken.
    auto made = EventBasedTxGenerator::create(ident("alice"), core::EthAddr{}, std::move(events), start);
    EXPECT_TRUE(made.ok()) << made.error().full_chain();
    return std::move(made).value();
}

// Where each event is due, in list order.
std::vector<std::pair<std::string, std::uint64_t>> schedule(const EventBasedTxGenerator& g) {
    std::vector<std::pair<std::string, std::uint64_t>> out;
    // Name and due block of each event still held, in the generator's own order, so a test sees
    // both what remains and when.
    for (const ActorEvent& e : g.events()) out.emplace_back(std::string(e.name.view()), e.execute_at);
    return out;
}

// A run's pieces for asking the generator at a block.
struct Steps {
    simulator::SimulationTime time = simulator::SimulationTime::make(0, 1000);
    simulator::SharedState shared{simulator::SharedState::Parts{
        .registry = registry(),
        .spot_oracle =
            simulator::SpotOracle{
                core::TokenSymbol::create("USDC").value(), simulator::ExecutionMode::Simulation, {}, {}, {}},
    }};

    struct Answer {
        std::vector<std::string> sources;
        std::optional<std::uint64_t> next;
        std::string error;
    };
    Answer ask(EventBasedTxGenerator& g, std::uint64_t block, const simulator::Metrics& metrics = {}) {
        // The clock places the call at block. now holds the requests due here, and
        // next_block.block() is empty once no event remains, as at block 12 below.
        const simulator::SimulationClock clock(time, block);
        auto answer = g.next(clock, shared, {}, metrics);
        if (!answer.ok()) return {{}, std::nullopt, answer.error().text()};
        Answer out;
        for (const TxRequest& r : answer->now) out.sources.emplace_back(r.source.view());
        out.next = answer->next_block.block();
        return out;
    }
};

TEST(EventGenerator, DueEventsFireLatestFirstThenByName) {
    Steps run;
    // c at 12 is listed before b and a at 10. At 10 the two due events fire in name order whatever
    // their listing, at 11 nothing is due and 12 is next, and at 12 the one-shot c fires and
    // leaves no event.
    EventBasedTxGenerator g = generator({event("c", 12), event("b", 10), event("a", 10)});
    auto at10 = run.ask(g, 10);
    EXPECT_EQ(at10.sources, (std::vector<std::string>{"a_act", "b_act"}));
    EXPECT_EQ(at10.next, 12u);
    auto at11 = run.ask(g, 11);
    EXPECT_TRUE(at11.sources.empty());
    EXPECT_EQ(at11.next, 12u);
    auto at12 = run.ask(g, 12);
    EXPECT_EQ(at12.sources, std::vector<std::string>{"c_act"});
    EXPECT_EQ(at12.next, std::nullopt);
    EXPECT_TRUE(g.events().empty());
}

TEST(EventGenerator, EventsBeforeTheStartAreSettled) {
    struct Case {
        ActorEvent event;
        std::uint64_t start;
        std::vector<std::pair<std::string, std::uint64_t>> kept;
    };
    std::vector<Case> cases;
    // With start 10, r at 5 repeating every 3 moves through 8 to 11, the first block not before
    // the start. A one-shot at 5 is dropped, one at 10 is kept since it is not before start, and
    // with start kMax the repeat stops at kMax.
    cases.push_back({event("r", 5, 3), 10, {{"r", 11}}});
    cases.push_back({event("once", 5), 10, {}});
    cases.push_back({event("once", 10), 10, {{"once", 10}}});
    cases.push_back({event("once", 0), 0, {{"once", 0}}});
    cases.push_back({event("r", 5, 10), kMax, {{"r", kMax}}});
    for (Case& c : cases) {
        std::vector<ActorEvent> events;
        events.push_back(std::move(c.event));
        EXPECT_EQ(schedule(generator(std::move(events), c.start)), c.kept) << c.start;
    }
}

TEST(EventGenerator, RepeatingEventsComeBackAndSaturate) {
    Steps run;
    EventBasedTxGenerator g = generator({event("r", 4, 3)});
    // r is due at 4 every 3; asked late at 5, it fires and moves on by one repeat, 4 + 3 = 7.
    EXPECT_EQ(run.ask(g, 5).next, 7u);  // a lagging event fires once per call
    EXPECT_EQ(run.ask(g, 7).sources, std::vector<std::string>{"r_act"});

    // kMax - 1 + 5 would pass the largest value, so the next due block stops at kMax.
    EventBasedTxGenerator late = generator({event("r", kMax - 1, 5)});
    EXPECT_EQ(run.ask(late, kMax - 1).next, kMax);
    EXPECT_EQ(schedule(late), (std::vector<std::pair<std::string, std::uint64_t>>{{"r", kMax}}));
}

TEST(EventGenerator, RepeatOfZeroIsRefused) {
    std::vector<ActorEvent> events;
    // A repeat of 0 is refused when the generator is made, not when it is asked.
    events.push_back(event("spin", 3, 0));
    auto made = EventBasedTxGenerator::create(ident("alice"), core::EthAddr{}, std::move(events), 0);
    ASSERT_FALSE(made.ok());
    EXPECT_EQ(made.error().message(), "Event spin repeats every 0 blocks");
}

TEST(EventGenerator, ConditionsGuardTheirActionOnly) {
    Steps run;
    std::vector<ActorAction> actions;
    // Each action has its own condition: never is always false, always has none, and spot depends
    // on a metric. The event fires and repeats whatever they decide.
    actions.push_back(action("never", "1 > 2"));
    actions.push_back(action("always"));
    actions.push_back(action("spot", "pool.dex_spot > 1"));
    EventBasedTxGenerator g = generator({event("e", 3, 2, std::move(actions))});
    // initialize parses the conditions and lists the fields they read in expected_data. The
    // constant 1 > 2 adds none, so only pool.dex_spot appears.
    ASSERT_TRUE(g.initialize(registry(), simulator::kSyntheticGenesisTime).ok());
    EXPECT_EQ(g.events()[0].expected_data, std::vector<fields::SimulationField>{field("pool.dex_spot")});

    simulator::Metrics metrics;
    // At block 3 the condition reads the value recorded for block 2, and 2 > 1 lets spot fire; the
    // event moves to 3 + 2 = 5.
    metrics.series[field("pool.dex_spot")] = {{2, num::Decimal::from_str("2").value()}};
    auto fired = run.ask(g, 3, metrics);
    EXPECT_EQ(fired.error, "");
    EXPECT_EQ(fired.sources, (std::vector<std::string>{"always", "spot"}));
    EXPECT_EQ(fired.next, 5u);

    // At block 5 the value for block 4 is 0.5, so spot is skipped, always still fires, and the
    // event moves to 7.
    metrics.series[field("pool.dex_spot")] = {{4, num::Decimal::from_str("0.5").value()}};
    EXPECT_EQ(run.ask(g, 5, metrics).sources, std::vector<std::string>{"always"});
    EXPECT_EQ(schedule(g), (std::vector<std::pair<std::string, std::uint64_t>>{{"e", 7}}));
}

TEST(EventGenerator, AFailingConditionLeavesTheEventsAsTheyWere) {
    Steps run;
    std::vector<ActorAction> actions;
    actions.push_back(action("spot", "pool.dex_spot > 1"));
    EventBasedTxGenerator g = generator({event("e", 3, 2, std::move(actions)), event("later", 9)});
    ASSERT_TRUE(g.initialize(registry(), simulator::kSyntheticGenesisTime).ok());
    const auto before = schedule(g);
    // With no value the error comes back, and the schedule check shows e still at 3 and later
    // still at 9.
    auto failed = run.ask(g, 3);  // no value recorded for block 2
    EXPECT_EQ(failed.error, "Generic error: Metric name pool.dex_spot does not exist in simulation");
    EXPECT_EQ(schedule(g), before);

    simulator::Metrics metrics;
    metrics.series[field("pool.dex_spot")] = {{2, num::Decimal::from_str("3").value()}};
    // With the value supplied, block 3 now fires, so the failed call consumed nothing.
    EXPECT_EQ(run.ask(g, 3, metrics).sources, std::vector<std::string>{"spot"});
}

TEST(EventGenerator, RequiredObservablesOfTheDueEvents) {
    Steps run;
    std::vector<ActorAction> actions;
    actions.push_back(action("spot", "pool.dex_spot > 1 AND pool.liquidity > 0"));
    EventBasedTxGenerator g = generator({event("e", 8, std::nullopt, std::move(actions)), event("plain", 4)});
    ASSERT_TRUE(g.initialize(registry(), simulator::kSyntheticGenesisTime).ok());

    // At block 2 nothing is due, so no fields are needed and the answer points at plain's block 4.
    auto nothing_due = g.required_observables(registry(), simulator::SimulationClock(run.time, 2)).value();
    EXPECT_TRUE(nothing_due.now.empty());
    EXPECT_EQ(nothing_due.next_block, simulator::NextBlock::at(4));
    // At 8 both events are due. e's condition needs both fields, plain adds none, and neither
    // repeats, so no next block is left.
    auto due = g.required_observables(registry(), simulator::SimulationClock(run.time, 8)).value();
    EXPECT_EQ(due.now, (simulator::FieldSet{field("pool.dex_spot"), field("pool.liquidity")}));
    EXPECT_TRUE(due.next_block.is_never());
}

TEST(EventGenerator, ABadConditionFailsInitialization) {
    std::vector<ActorAction> actions;
    // The condition lacks its right operand, yet the generator is still made; only initialize
    // fails.
    actions.push_back(action("bad", "pool.dex_spot >"));
    EventBasedTxGenerator g = generator({event("e", 8, std::nullopt, std::move(actions))});
    EXPECT_FALSE(g.initialize(registry(), simulator::kSyntheticGenesisTime).ok());
}

// ---- stored form

using test_support::read_tagged_json;
using test_support::tagged_json;

const EventBasedTxGenerator& as_event_generator(const std::unique_ptr<simulator::TxGenerator>& g) {
    // The reference form of dynamic_cast throws std::bad_cast when the read generator is of
    // another kind, failing the test.
    return dynamic_cast<const EventBasedTxGenerator&>(*g);
}

// Stored form of a request with a zero sender and a swap payload, spliced into hand-written
// records below.
constexpr std::string_view kRequest =
    R"({"protocol":"pool","source":"s","sender":"0x0000000000000000000000000000000000000000","order":0.0,)"
    R"("payload":{"GenericPayload":{"name":"swap","args":{}}}})";

TEST(EventGeneratorRecords, WrittenUnderItsTagAndReadBack) {
    std::vector<ActorAction> actions;
    actions.push_back(action("guarded", "1 > 2"));
    actions.push_back(action("plain"));
    EventBasedTxGenerator g = generator({event("once", 3, std::nullopt, std::move(actions)), event("r", 5, 2)});
    const std::string text = tagged_json(g);
    // r, due at 5, is written before once, due at 3, though it was given after it. Actions record
    // has_condition, and a condition's text is written in a field of its own.
    EXPECT_TRUE(text.starts_with(
        R"({"EventBasedTxGenerator":{"name":"alice","wallet":"0x0000000000000000000000000000000000000000","events":[)"
        R"({"name":"r","execute_at":5,"repeat":2,"actions":[{"name":"r_act","has_condition":false,"request":)"))
        << text;
    EXPECT_NE(
        text.find(R"({"name":"once","execute_at":3,"repeat":null,"actions":[{"name":"guarded","has_condition":true,)"
                  R"("request":)"),
        std::string::npos)
        << text;
    EXPECT_NE(text.find(R"("condition":"1 > 2"})"), std::string::npos) << text;

    // Reading back and writing again must give the same text, and the same debug text.
    auto back = read_tagged_json(text);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(tagged_json(as_event_generator(*back)), text);
    EXPECT_EQ((*back)->debug_text(), g.debug_text());
}

TEST(EventGeneratorRecords, ReadingForms) {
    const std::string request(kRequest);
    const std::string head =
        R"({"EventBasedTxGenerator":{"name":"bob","wallet":"0x00000000000000000000000000000000000000aa",)";
    struct Case {
        std::string events;
        std::string outcome;  // the error, or the debug text of the events' schedule
    };
    // Extra keys such as comment are ignored, and repeat may be absent or null. An action may be a
    // map or a sequence of name, has_condition and request. An event name may hold a space but an
    // action name may not. Outcomes are matched as substrings.
    const std::vector<Case> cases{
        {R"([{"name":"a b","execute_at":4,"actions":[],"expected_data":[],"comment":1}])", "a b@4"},
        {R"([{"name":"e","execute_at":4,"repeat":null,"actions":[["x",false,)" + request + R"(]],"expected_data":[]}])",
         "e@4"},
        {R"([{"name":"e","execute_at":4,"actions":[{"name":"x","request":)" + request +
             R"(,"comment":2}],"expected_data":[]}])",
         "e@4"},
        {R"([{"name":"e","execute_at":4,"actions":[["x"]],"expected_data":[]}])",
         "invalid length 2, expected struct ActorActionHelper with 3 elements"},
        {R"([{"name":"e","execute_at":-1,"actions":[],"expected_data":[]}])", "invalid value"},
        {R"([{"name":"e","execute_at":4,"actions":[{"name":"a b","request":)" + request + R"(}],"expected_data":[]}])",
         "does not match pattern"},
        {R"([{"name":"e","actions":[],"expected_data":[]}])", "missing field `execute_at`"},
    };
    for (const Case& c : cases) {
        auto back = read_tagged_json(head + R"("events":)" + c.events + "}}");
        std::string outcome;
        if (back.ok()) {
            for (const ActorEvent& e : as_event_generator(*back).events())
                outcome += std::string(e.name.view()) + "@" + std::to_string(e.execute_at);
        } else {
            outcome = back.error();
        }
        EXPECT_NE(outcome.find(c.outcome), std::string::npos) << c.events << "\n -> " << outcome;
    }
    // Without the outer key naming the generator kind, nothing can be read.
    auto empty = read_tagged_json("{}");
    ASSERT_FALSE(empty.ok());
    EXPECT_EQ(empty.error(), "expected externally tagged dyn TxGenerator");
}

// Read back and resumed, a generator goes on as the saved one: its conditions are initialised again and see
// the values read before the save (without them the mean below would be the new value alone).
TEST(EventGeneratorRecords, AResumedGeneratorKeepsTheValuesItsConditionsRead) {
    Steps run;
    std::vector<ActorAction> actions;
    // The latest value is compared with the mean of every value read since t=0, so the outcome
    // depends on the history the condition keeps.
    actions.push_back(action("rising", "pool.dex_spot > mean of pool.dex_spot between t=0 and t"));
    EventBasedTxGenerator g = generator({event("e", 3, 2, std::move(actions))});
    ASSERT_TRUE(g.initialize(registry(), simulator::kSyntheticGenesisTime).ok());
    simulator::Metrics metrics;
    metrics.series[field("pool.dex_spot")] = {{2, num::Decimal::from_str("5").value()}};
    EXPECT_TRUE(run.ask(g, 3, metrics).sources.empty());  // 5 is its own mean
    const std::string text = tagged_json(g);
    // The saved text carries that history: one sample, block 2 with value 5.
    EXPECT_NE(text.find(R"(,"history":[{"field":)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"(,"samples":[{"block":2,"value":"5"}]}]}})"), std::string::npos) << text;

    auto back = read_tagged_json(text);
    ASSERT_TRUE(back.ok()) << back.error();
    auto& restored = dynamic_cast<EventBasedTxGenerator&>(**back);
    // A read-back generator is resumed rather than initialized, which keeps the history read from
    // the text.
    ASSERT_TRUE(restored.resume(registry(), simulator::kSyntheticGenesisTime).ok());
    metrics.series[field("pool.dex_spot")] = {{4, num::Decimal::from_str("6").value()}};
    const std::vector<std::string> rising{"rising"};
    EXPECT_EQ(run.ask(restored, 5, metrics).sources, rising);  // 6 > (5 + 6) / 2
    // The original gives the same answer, and both then write the same text.
    EXPECT_EQ(run.ask(g, 5, metrics).sources, rising);
    EXPECT_EQ(tagged_json(restored), tagged_json(g));
}

TEST(EventGeneratorRecords, ASavedConditionWithoutItsTextWarns) {
    auto& logs = test_support::LogCapture::instance();
    // take() first discards lines logged earlier, so only this reading's output is compared.
    logs.take();
    const std::string text =
        R"({"EventBasedTxGenerator":{"name":"bob","wallet":"0x00000000000000000000000000000000000000aa",)"
        R"("events":[{"name":"e","execute_at":4,"actions":[{"name":"x","has_condition":true,"request":)" +
        std::string(kRequest) + R"(}],"expected_data":[]}]}})";
    auto back = read_tagged_json(text);
    ASSERT_TRUE(back.ok()) << back.error();
    // has_condition is true but no condition text is stored, so the action is read without a
    // condition and one warning is logged.
    EXPECT_FALSE(as_event_generator(*back).events()[0].actions[0].condition.has_value());
    const test_support::LogCapture::Line warning{
        log::Level::Warn, "simulator_config::event_tx_generator",
        "ActorAction had a condition but conditions cannot be deserialized; condition will be None"};
    EXPECT_EQ(logs.take(), std::vector{warning});
}

}  // namespace
}  // namespace ombrelix::config
