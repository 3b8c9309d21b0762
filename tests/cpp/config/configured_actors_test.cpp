// The actors of a configuration: wallets in the address book, one core generator, event generators.
#include <gtest/gtest.h>

#include "config_reading.hpp"
#include "ombrelix/config/configured_actors.hpp"
#include "ombrelix/config/event_based_tx_generator.hpp"
#include "ombrelix/simulator/core_observables.hpp"
#include "ombrelix/simulator/simulation_block_provider.hpp"

namespace ombrelix::config {
namespace {

// A token lookup that knows no token: runtime always succeeds and find answers an empty optional
// for every symbol.
class NoTokenLookup final : public simulator::TokenLookup {
public:
    Result<void, Error> runtime() override { return {}; }
    Result<std::optional<simulator::TokenLookupInfo>, Error> find(const core::TokenSymbol&) override {
        return std::optional<simulator::TokenLookupInfo>();
    }
};

// Reads a JSON array of actor configurations; a read failure fails the test and yields no actors,
// so the test goes on.
std::vector<ActorConfig> actors(std::string_view json) {
    auto read = configtest::read_as<std::vector<ActorConfig>>(configtest::Source::Json, json);
    EXPECT_TRUE(read.ok()) << read.error().text();
    return read.ok() ? *read : std::vector<ActorConfig>{};
}

// The state each test builds actors into: a shared-state builder whose spot oracle has numeraire
// USDC, the simulation time, and the token lookup; a test may replace time before calling build.
struct Built {
    simulator::SharedStateBuilder shared =
        simulator::SharedStateBuilder::create(simulator::SpotOracleBuilder(core::TokenSymbol::create("USDC").value()))
            .value();
    simulator::SimulationTime time = simulator::SimulationTime::make(50, 500);
    NoTokenLookup tokens;

    // On failure reports the whole error chain and returns no generators; wallets land in shared
    // as a side effect, which later checks read.
    std::vector<std::unique_ptr<simulator::TxGenerator>> build(const std::vector<ActorConfig>& configured) {
        auto built = build_configured_actors(configured, shared, time, tokens);
        EXPECT_TRUE(built.ok()) << built.error().full_chain();
        return built.ok() ? std::move(*built) : std::vector<std::unique_ptr<simulator::TxGenerator>>{};
    }
};

// 12 s a block from the synthetic genesis: block B is at genesis + 12 B.
std::int64_t time_of_block(std::uint64_t block) {
    // For instance block 60 is genesis plus 720 seconds, which the continuous event below resolves
    // back to block 60.
    return simulator::kSyntheticGenesisTime.seconds + static_cast<std::int64_t>(12 * block);
}

// Bob has only a wallet and Alice a strategy, so the result is one core generator listing both
// actors in configuration order, then one event generator for Alice alone.
TEST(ConfiguredActors, CoreGeneratorThenEventGenerators) {
    Built run;
    const std::string swap = R"({"action_name": "swap_in", "protocol_id": "pool", "name": "swap", "args": {"x": 1}})";
    const std::string guarded =
        R"({"action_name": "check", "protocol_id": "pool", "condition": "1 > 2", "name": "swap", "args": {}})";
    auto generators = run.build(actors(
        R"([{"name": "bob", "wallet": {"USDC": 10}},
            {"name": "alice", "strategy": {
               "timed_events": [{"block_number": 100, "name": "rebalance", "actions": [)" +
        swap + R"(]}],
               "continuous_events": [{"timestamp": )" +
        std::to_string(time_of_block(60)) + R"(, "name": "poll", "frequency": 10, "actions": [)" + guarded +
        R"(]}]}}])"));
    ASSERT_EQ(generators.size(), 2u);
    const auto& core = dynamic_cast<const simulator::CoreObservables&>(*generators[0]);
    ASSERT_EQ(core.actors().size(), 2u);
    EXPECT_EQ(core.actors()[0].name().text(), "bob");
    EXPECT_EQ(core.actors()[1].name().text(), "alice");

    const auto& events = dynamic_cast<const EventBasedTxGenerator&>(*generators[1]);
    EXPECT_EQ(events.name().text(), "alice");
    EXPECT_EQ(events.wallet(), core.actors()[1].wallet());
    ASSERT_EQ(events.events().size(), 2u);
    const ActorEvent& rebalance = events.events()[0];  // latest first
    EXPECT_EQ(rebalance.name.view(), "rebalance");
    // A block_number-timed event runs at that block and, with no frequency, does not repeat.
    EXPECT_EQ(rebalance.execute_at, 100u);
    EXPECT_EQ(rebalance.repeat, std::nullopt);
    const simulator::TxRequest& request = rebalance.actions.at(0).request;
    // The source joins actor, event and action names with dots; the sender is the actor's wallet
    // and the protocol its protocol_id.
    EXPECT_EQ(request.source.view(), "alice.rebalance.swap_in");
    EXPECT_EQ(request.order, 0.0);
    EXPECT_EQ(request.sender, events.wallet());
    EXPECT_EQ(request.protocol.text(), "pool");
    EXPECT_EQ(request.payload->debug_text(),
              "GenericPayload { name: Identifier(SharedStr(\"swap\")), args: {Identifier(SharedStr(\"x\")): 1} }");
    const ActorEvent& poll = events.events()[1];
    // The continuous event was given as a timestamp; it resolves to block 60 and its frequency
    // becomes a repeat of 10.
    EXPECT_EQ(poll.execute_at, 60u);
    EXPECT_EQ(poll.repeat, 10u);
    ASSERT_TRUE(poll.actions.at(0).condition.has_value());
    EXPECT_EQ(poll.actions.at(0).condition->text(), "1 > 2");

    for (const auto& actor : core.actors()) EXPECT_NE(run.shared.address_book.wallet(actor.wallet()), nullptr);
}

// With no actor there is not even a core generator, and the address book stays empty.
TEST(ConfiguredActors, NoActorsNoGeneratorsNoWallets) {
    Built run;
    EXPECT_TRUE(run.build({}).empty());
    EXPECT_TRUE(run.shared.address_book.wallets.empty());
}

TEST(ConfiguredActors, AnEmptyWalletStillRegisters) {
    Built run;
    // An actor without a wallet key still gets a wallet, and its name maps to its address in the
    // address book.
    auto generators = run.build(actors(R"([{"name": "alice"}])"));
    ASSERT_EQ(generators.size(), 1u);
    const auto& core = dynamic_cast<const simulator::CoreObservables&>(*generators[0]);
    const simulator::Wallet* wallet = run.shared.address_book.wallet(core.actors().at(0).wallet());
    ASSERT_NE(wallet, nullptr);
    EXPECT_EQ(run.shared.address_book.address_of(core::Identifier::create("alice").value()), core.actors()[0].wallet());
}

TEST(ConfiguredActors, TimesBeforeTheFirstBlockTakeTheFirstBlock) {
    Built run;
    // With the first block at 0, a timestamp of 1000 lies before it, so the event is clamped to
    // block 0.
    run.time = simulator::SimulationTime::make(0, 500);
    auto generators = run.build(actors(
        R"([{"name": "alice", "strategy": {"timed_events": [{"timestamp": 1000, "name": "early", "actions": []}]}}])"));
    ASSERT_EQ(generators.size(), 2u);
    EXPECT_EQ(dynamic_cast<const EventBasedTxGenerator&>(*generators[1]).events().at(0).execute_at, 0u);
}

TEST(ConfiguredActors, AnActionWithoutAPayloadNameFails) {
    Built run;
    // An action lacking the payload's name key fails the whole build with the generic payload's
    // reading error.
    auto built = build_configured_actors(
        actors(R"([{"name": "alice", "strategy": {"timed_events": [{"block_number": 60, "name": "e", "actions": [
                     {"action_name": "a", "protocol_id": "pool", "args": {}}]}]}}])"),
        run.shared, run.time, run.tokens);
    ASSERT_FALSE(built.ok());
    EXPECT_EQ(built.error().full_chain(), "Generic request payload could not be parsed: missing field `name`");
}

}  // namespace
}  // namespace ombrelix::config
