/*
 * Tests for MetricRegistry and SimulatorRegistry. A new registry holds only the reserved "all" and
 * "common" entries, each with an empty whitelist. Reserved words are matched by exact text.
 * Protocol and actor names are validated and refused when repeated, and lookups report unknown
 * names. The shared test_registry fixture supplies a pool protocol, the actors alice and bob and a
 * two-symbol common whitelist. The tests copy that fixture to show that each copy owns its
 * parsers, while the actor list stays shared until one copy adds an actor.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ombrelix/fields/empty_field_parser.hpp"
#include "ombrelix/fields/global_field_parser.hpp"
#include "ombrelix/fields/metric_registry.hpp"
#include "ombrelix/fields/whitelist_field_parser.hpp"
#include "registry_fixture.hpp"

namespace ombrelix::fields {
namespace {

TEST(MetricRegistry, NewRegistryContent) {
    const MetricRegistry metrics;
    const auto& registry = metrics.registry();
    EXPECT_TRUE(registry.actors().empty());
    // The two entries are the "all" and "common" keys that appear in the debug text below; no
    // actor has been added yet.
    ASSERT_EQ(registry.entries().size(), 2u);
    EXPECT_EQ(
        metrics.debug_text(),
        "MetricRegistry(SimulatorRegistry { base_parser: GlobalFieldParser, actors: {}, parsers: {"
        "Identifier(Identifier(SharedStr(\"all\"))): ProtocolRegistryEntry { actor: ActorAnyProtocolFieldParser "
        "{ whitelist: Whitelist([]) }, protocol: EmptyFieldParser }, Identifier(Identifier(SharedStr(\"common\"))): "
        "ProtocolRegistryEntry { actor: EmptyFieldParser, protocol: CommonFieldParser { whitelist: Whitelist([]) } "
        "}} })");

    // Resolves through the base GlobalFieldParser, so it needs no protocol entry.
    EXPECT_TRUE(SimulationField::parse(registry, "current_time").ok());
    // Tokens resolve only once set-up has extended the whitelists.
    EXPECT_EQ(SimulationField::parse(registry, "common.market_spot:{pair=\"WETH/USDC\"}").error().full_chain(),
              "Error parsing field: Error in option pair:: Error in option pair:: Symbol WETH is not allowed here");
    // Without an actor, "all.wallet_holdings" goes to the entry's protocol parser. That parser is
    // an EmptyFieldParser, which knows no field, so the error is "Unknown field" rather than a
    // whitelist error.
    EXPECT_EQ(SimulationField::parse(registry, "all.wallet_holdings").error().message(),
              "Error parsing field: Unknown field wallet_holdings");
}

TEST(MetricRegistry, ReservedWords) {
    // The check compares the exact text, so only "all" and "common" as written are refused.
    EXPECT_EQ(check_reserved_word("all", "all protocol").error().message(),
              "Cannot add all protocol with reserved word 'all'");
    EXPECT_EQ(check_reserved_word("common", "common protocol").error().message(),
              "Cannot add common protocol with reserved word 'common'");
    // A different case, a trailing space or another word passes, and the check gives no error.
    for (const char* free : {"All", "COMMON", "all ", "variables"}) EXPECT_TRUE(check_reserved_word(free, "x").ok());
}

TEST(SimulatorRegistry, AddingAndFinding) {
    MetricRegistry metrics = testing::test_registry();
    auto& registry = metrics.registry();
    // Turns each add_protocol result into one string, "ok" or the error message, so every case
    // below is a single comparison.
    const auto add = [&](std::string_view name) {
        auto r =
            registry.add_protocol(name, std::make_unique<EmptyFieldParser>(), std::make_unique<EmptyFieldParser>());
        return r.ok() ? std::string("ok") : r.error().message();
    };
    // "pool" already comes from the fixture.
    EXPECT_EQ(add("pool"), "Protocol already exists pool");
    // This uppercase spelling of the fixture's address is refused as a duplicate, so addresses are
    // compared without regard to case.
    EXPECT_EQ(add("0x5AAEB6053F3E94C9B9A09F33669435E7EF1BEAED"),
              "Protocol already exists 0x5AAEB6053F3E94C9B9A09F33669435E7EF1BEAED");
    // A name starting with 0x is checked as an address needing exactly 40 hex digits, and "0x12"
    // has only 2.
    EXPECT_EQ(add("0x12"), "The address 0x12 should be a valid crypto address (^0x[0-9a-fA-F]{40}$)");
    // Any other name must match the identifier pattern, and the '-' fails it.
    EXPECT_EQ(add("a-b"), "[0]: does not match pattern /^[a-zA-Z_][a-zA-Z0-9_]*$/\n");
    EXPECT_EQ(add("pool2"), "ok");

    EXPECT_EQ(registry.add_actor("alice").error().message(), "Actor already exists alice");
    EXPECT_EQ(registry.add_actor("9lives").error().message(),
              "[0]: does not match pattern /^[a-zA-Z_][a-zA-Z0-9_]*$/\n");
    EXPECT_TRUE(registry.add_actor("carol").ok());

    // Lookup reports names that would fail validation only as unknown; it does not repeat the
    // validation text.
    EXPECT_EQ(registry.find_protocol("0x12").error().text(), "Unknown protocol 0x12");
    EXPECT_EQ(registry.find_protocol("a-b").error().text(), "Unknown protocol a-b");
    // The uppercase spelling finds the entry stored under the fixture's spelling, kPoolAddress.
    EXPECT_EQ((*registry.find_protocol("0x5AAEB6053F3E94C9B9A09F33669435E7EF1BEAED"))->first.text(),
              testing::kPoolAddress);
    // Actor lookup is case-sensitive: "Alice" does not find "alice".
    EXPECT_EQ(registry.find_actor("Alice").error().text(), "Unknown actor Alice");

    // Copies own their parsers.
    MetricRegistry copy = metrics;
    // Adds DAI to the copy's common whitelist only, taking it from 2 symbols (USDC, WETH) to 3
    // while the original stays at 2.
    copy.registry().find_parser<CommonFieldParser>()->whitelist().extend_unique(std::vector{testing::symbol("DAI")});
    EXPECT_EQ(registry.find_parser<CommonFieldParser>()->whitelist().size(), 2u);
    EXPECT_EQ(copy.registry().find_parser<CommonFieldParser>()->whitelist().size(), 3u);
    // find_parser does not return the base parser, even though the fixture's base parser is a
    // GlobalFieldParser.
    EXPECT_EQ(registry.find_parser<GlobalFieldParser>(), nullptr);
}

// A fork copies the registry: the copy shares the actors set up before it, and an actor added to either one
// afterwards is that one's own.
TEST(SimulatorRegistry, CopiesShareTheirActorsUntilOneAdds) {
    const MetricRegistry metrics = testing::test_registry();
    const SimulatorRegistry& original = metrics.registry();
    SimulatorRegistry copy = original;
    // Equal addresses show that, right after the copy, both registries use the same actor storage.
    EXPECT_EQ(&copy.actors(), &original.actors());
    EXPECT_EQ(copy.find_actor("bob").value(), testing::identifier("bob"));

    // This add detaches the copy: it gains carol and keeps alice and bob, while the original still
    // lists only alice and bob.
    ASSERT_TRUE(copy.add_actor("carol").ok());
    EXPECT_EQ(copy.find_actor("carol").value(), testing::identifier("carol"));
    EXPECT_EQ(copy.find_actor("alice").value(), testing::identifier("alice"));
    EXPECT_EQ(original.find_actor("carol").error().text(), "Unknown actor carol");
    EXPECT_EQ(original.actors(), (std::vector{testing::identifier("alice"), testing::identifier("bob")}));
    // The duplicate check also covers actors the copy inherited from the original.
    EXPECT_EQ(copy.add_actor("bob").error().message(), "Actor already exists bob");

    // second shares copy's three actors. Adding dave then takes copy to 4, while second stays at 3
    // and cannot find dave.
    SimulatorRegistry second = copy;
    ASSERT_TRUE(copy.add_actor("dave").ok());
    EXPECT_EQ(second.find_actor("dave").error().text(), "Unknown actor dave");
    EXPECT_EQ(copy.actors().size(), 4u);
    EXPECT_EQ(second.actors().size(), 3u);
}

}  // namespace
}  // namespace ombrelix::fields
