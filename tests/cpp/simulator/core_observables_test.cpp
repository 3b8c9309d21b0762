// The enumeration of every core field (an observation of all fields): per actor its net position and its
// whitelisted holdings, then every two whitelisted oracle tokens both ways; the first evaluation error ends it.
#include <gtest/gtest.h>

#include "ombrelix/fields/metric_registry.hpp"
#include "ombrelix/fields/whitelist_field_parser.hpp"
#include "ombrelix/simulator/core_field_values.hpp"
#include "simulator/simulator_fixture.hpp"

namespace ombrelix::simulator {
namespace {

using namespace testing;

// Both whitelists [A, B, C]; actors alice and bob without wallets; the oracle lists `oracle_tokens`.
class CoreFieldEnumeration : public ::testing::Test {
protected:
    fields::MetricRegistry metrics;
    AddressBook book;
    // Every test sets oracle.tokens itself, through names() or directly, so the builder's own
    // token list never reaches an enumeration.
    SpotOracle oracle = SpotOracleBuilder(token("A")).build().value();
    SimulationTime time = SimulationTime::make(0, 10);
    SimulationClock clock{time, 0};

    // One registration fills both whitelists read in context() with tokens A, B and C, and makes
    // alice and bob the actors the enumeration walks.
    void SetUp() override {
        fields::ObservableRegistration registration;
        registration.common_tokens = {"A", "B", "C"};
        registration.agent_ids = {"alice", "bob"};
        ASSERT_TRUE(fields::apply_observable_registration(metrics.registry(), registration).ok());
    }

    CoreFieldContext context() {
        const auto& registry = metrics.registry();
        return {registry.find_parser<fields::CommonFieldParser>()->whitelist(),
                registry.find_parser<fields::ActorAnyProtocolFieldParser>()->whitelist(),
                clock,
                0,
                book,
                oracle};
    }

    // The names of the fields, in the order they are handed on.
    std::vector<std::string> names(std::vector<std::string> oracle_tokens) {
        // Cleared first because one test calls names() several times on the same fixture, and each
        // call must see only its own tokens.
        oracle.tokens.clear();
        for (const auto& t : oracle_tokens) oracle.tokens.push_back(token(t));
        std::vector<std::string> out;
        const auto& registry = metrics.registry();
        // Each shape is made into a field and named through the registry; returning success lets
        // the enumeration go on to the next shape.
        EXPECT_TRUE(enumerate_core_fields(registry.actors(), context(), [&](const CoreFieldShape& shape) {
                        out.push_back(registry.metric_name(shape.make()).value());
                        return Result<void, Error>();
                    }).ok());
        return out;
    }
};

std::string spot(std::string_view base, std::string_view quote) {
    return "common.market_spot:{pair=\"" + std::string(base) + "/" + std::string(quote) + "\"}";
}

const std::string kAliceNet = "alice.all.net_position";
const std::string kBobNet = "bob.all.net_position";

// With oracle order A, B, C the pairs come as A/B, A/C, B/C, each followed by its reverse, after
// both actors' net positions.
TEST_F(CoreFieldEnumeration, EveryTwoListedTokensBothWaysInOracleOrder) {
    EXPECT_EQ(names({"A", "B", "C"}),
              (std::vector<std::string>{kAliceNet, kBobNet, spot("A", "B"), spot("B", "A"), spot("A", "C"),
                                        spot("C", "A"), spot("B", "C"), spot("C", "B")}));
}

// A lone token makes no pair, and unlisted D and E are dropped before pairing, so B alone adds
// nothing; with D, C, A the pair follows oracle order, C/A before A/C, not whitelist order.
TEST_F(CoreFieldEnumeration, UnlistedTokensAndLoneTokensAddNothing) {
    EXPECT_EQ(names({"A"}), (std::vector<std::string>{kAliceNet, kBobNet}));
    EXPECT_EQ(names({"D", "B", "E"}), (std::vector<std::string>{kAliceNet, kBobNet}));
    EXPECT_EQ(names({"D", "C", "A"}), (std::vector<std::string>{kAliceNet, kBobNet, spot("C", "A"), spot("A", "C")}));
}

TEST_F(CoreFieldEnumeration, WalletsAddTheirWhitelistedHoldings) {
    Wallet wallet{.actor_name = ident("alice")};
    wallet.holdings.emplace(token("D"), amount("1"));  // not whitelisted
    wallet.holdings.emplace(token("B"), amount("1"));
    ASSERT_TRUE(book.create_wallet(ident("alice"), wallet).ok());
    // alice's listed holding comes right after her net position and before bob's; the empty oracle
    // keeps pairs out of the list.
    EXPECT_EQ(names({}), (std::vector<std::string>{kAliceNet, "alice.all.wallet_holdings:{token=\"B\"}", kBobNet}));
}

TEST_F(CoreFieldEnumeration, TheFirstErrorEndsIt) {
    oracle.tokens = {token("A"), token("B")};
    int visited = 0;
    // Every call fails, so only the first shape is visited, and its error comes back unchanged as
    // the enumeration's result.
    auto result = enumerate_core_fields(metrics.registry().actors(), context(), [&](const CoreFieldShape&) {
        ++visited;
        return Result<void, Error>(err(Error("no value")));
    });
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message(), "no value");
    EXPECT_EQ(visited, 1);
}

}  // namespace
}  // namespace ombrelix::simulator
