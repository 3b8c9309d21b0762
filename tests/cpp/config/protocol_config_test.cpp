// Readers of the native factory's configuration records: pool lists, pool entries, the random
// transaction-generation parameters and the whole configuration, from JSON and YAML buffered values.
#include <gtest/gtest.h>

#include "config_reading.hpp"
#include "ombrelix/protocols/uniswap_v3/pool_factory_config_form.hpp"

namespace {

using namespace ombrelix::protocols;
using configtest::ErrorCase;
using configtest::read_as;
using configtest::Source;

// A minimal valid frequency, so that each test can vary only the field under test.
const std::string kPoisson = R"({"poisson": {"nb_of_users_to_simulate": 3}})";

TEST(TransactionGenerationParams, TickSpacingForms) {
    // Each spelling of ten reads to 10: an integer, a float, plain text, underscored text and
    // exponent text.
    for (const char* spacing : {"10", "10.0", R"("10")", R"("1_0")", R"("1e1")"}) {
        auto params = read_as<TransactionGenerationParams>(
            Source::Json, std::string(R"({"tick_spacing": )") + spacing + R"(, "frequency": )" + kPoisson + "}");
        ASSERT_TRUE(params.ok()) << spacing << ": " << params.error().text();
        EXPECT_EQ(params->tick_spacing->value, 10u) << spacing;
    }
    // A null tick_spacing stays unset, and values left out give an empty map.
    auto only =
        read_as<TransactionGenerationParams>(Source::Json, R"({"tick_spacing": null, "frequency": )" + kPoisson + "}");
    ASSERT_TRUE(only.ok());
    EXPECT_FALSE(only->tick_spacing.has_value());
    EXPECT_TRUE(only->values.entries.empty());
}

TEST(TransactionGenerationParams, Errors) {
    // The sequence form reads by position; a frequency must be a map with a single key naming one
    // variant; a negative spacing fails as a decimal; uniform refuses unknown keys while discrete
    // ignores them; value names must match the identifier pattern.
    configtest::expect_errors<TransactionGenerationParams>({
        {"[null, " + kPoisson + "]", "<ok>"},
        {R"({"frequency": "poisson"})", "invalid type: unit variant, expected newtype variant"},
        {R"({"frequency": {"poisson": {"nb_of_users_to_simulate": 1}, "linear": {"nb_of_users_to_simulate": 1}}})",
         "invalid value: map, expected map with a single key"},
        {R"({"tick_spacing": -1, "frequency": )" + kPoisson + "}",
         "invalid value: integer `-1`, expected a Decimal type representing a fixed-point number"},
        {R"({"frequency": )" + kPoisson + R"(, "values": {"v": {"uniform": {"min": 1, "max": 2, "x": 0}}}})",
         "unknown field `x`, expected `min` or `max`"},
        {R"({"frequency": )" + kPoisson + R"(, "values": {"v": {"discrete": {"weights": [1], "x": 0}}}})", "<ok>"},
        {R"({"frequency": )" + kPoisson + R"(, "values": {"1v": {"discrete": {"weights": [1]}}}})",
         "[0]: does not match pattern /^[a-zA-Z_][a-zA-Z0-9_]*$/\n"},
    });
}

TEST(Pools, ListsAndEntries) {
    using Generation = Pools<TransactionGeneration>;
    // Four spellings of no pools: an empty map, an empty sequence, a sequence holding an empty
    // pools list, and an explicit empty list.
    for (const char* empty : {"{}", "[]", "[[]]", R"({"pools": []})"}) {
        auto pools = read_as<Generation>(Source::Json, empty);
        ASSERT_TRUE(pools.ok()) << empty << ": " << pools.error().text();
        EXPECT_TRUE(pools->pools.empty());
    }
    configtest::expect_errors<Generation>({
        {R"({"pools": [], "pool": []})", "unknown field `pool`, expected `pools`"},
        {R"({"pools": [["p", {}]]})", "invalid type: sequence, expected struct Pool"},
        {R"({"pools": [{"pool_name": "1p"}]})", "[0]: does not match pattern /^[a-zA-Z_][a-zA-Z0-9_]*$/\n"},
        {R"({"pools": [{"swap": {"frequency": )" + kPoisson + "}}]}", "missing field `pool_name`"},
    });
    // The keys around pool_name become the pool's state entries in input order (b before a, not
    // sorted), and an address is accepted as pool_name.
    auto pools =
        read_as<Generation>(Source::Json, R"({"pools": [{"b": {"frequency": )" + kPoisson + R"(}, "pool_name": "0x)" +
                                              std::string(40, 'a') + R"(", "a": {"frequency": )" + kPoisson + "}}]}");
    ASSERT_TRUE(pools.ok()) << pools.error().text();
    EXPECT_TRUE(pools->pools[0].pool_name.is_address());
    ASSERT_EQ(pools->pools[0].state.entries.size(), 2u);
    EXPECT_EQ(pools->pools[0].state.entries[0].first.text(), "b");
}

TEST(UniswapV3Protocol, KeysOfBothLevels) {
    const std::string address = R"(, "address": "0x)" + std::string(40, 'a') + R"(")";
    // initial_state is required; unknown keys are refused at both levels with names that match
    // case; a historical pool entry accepts an extra key.
    configtest::expect_errors<UniswapV3Protocol>({
        {R"({"initial_state": {}})", "<ok>"},
        {R"({"initial_state": {"custom_state": null, "historical_state": {"pools": []}}})", "<ok>"},
        {R"({"random_generation_params": {"pools": []}})", "missing field `initial_state`"},
        {R"({"initial_state": {}, "Initial_state": {}})",
         "unknown field `Initial_state`, expected `initial_state` or `random_generation_params`"},
        {R"({"initial_state": {"Custom_state": {}}})",
         "unknown field `Custom_state`, expected `custom_state` or `historical_state`"},
        {R"({"initial_state": {"historical_state": {"pools": [{"pool_name": "a", "Extra": 1)" + address + "}]}}}",
         "<ok>"},
    });
}

TEST(UniswapV3FactoryConfig, ASimulationElseABacktest) {
    // "{}" reads, but initial_state together with pools matches neither variant.
    configtest::expect_errors<UniswapV3FactoryConfig>({
        {"{}", "<ok>"},
        {R"({"initial_state": {}, "pools": []})",
         "data did not match any variant of untagged enum SimulationOrBacktest"},
    });
}

}  // namespace
