// The native factory's configuration from JSON: the schema check, then the reading of both forms, then the
// field checks.
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "ombrelix/config/factory_config_reader.hpp"
#include "ombrelix/record/record.hpp"

namespace ombrelix::config {
namespace {

using protocols::UniswapV3HistoricalState;
using protocols::UniswapV3Protocol;

record::Value json(std::string_view text) { return record::from_json<record::Value>(text).value(); }

std::string failure(std::string_view text) {
    auto parsed = parse_factory_config(json(text));
    return parsed.ok() ? "<ok>" : parsed.error().full_chain();
}

const std::string kAddress = "0x" + std::string(40, 'a');

// WETH/USDC at fee 500 with both decimals given (no token lookup), under "pool_a".
const std::string kCustomPool = R"({"pool_name": "pool_a", "symbol_token0": "WETH", "symbol_token1": "USDC",
    "fee_tier": "0.0005", "initial_balance": {"amount": "1000", "unit": "token1"}, "decimals0": 18, "decimals1": 6})";

TEST(FactoryConfig, ReadsASimulationElseABacktest) {
    const auto empty = parse_factory_config(json("{}")).value();
    ASSERT_TRUE(std::holds_alternative<protocols::Pools<UniswapV3HistoricalState>>(empty));
    const auto backtest =
        parse_factory_config(json(R"({"pools": [{"pool_name": "a", "address": ")" + kAddress + R"("}]})")).value();
    EXPECT_EQ(std::get<1>(backtest).pools.size(), 1u);

    const auto simulation =
        parse_factory_config(json(R"({"initial_state": {"custom_state": {"pools": [)" + kCustomPool + "]}}}")).value();
    ASSERT_TRUE(std::holds_alternative<UniswapV3Protocol>(simulation));
    EXPECT_EQ(std::get<0>(simulation).initial_state.custom_state->pools.size(), 1u);
    EXPECT_FALSE(std::get<0>(parse_factory_config(json(R"({"initial_state": {}})")).value()).random_generation_params);
}

TEST(FactoryConfig, TheSchemaComesFirstThenTheReadingThenTheFieldChecks) {
    const std::string extra_key = failure(R"({"initial_state": {}, "Initial_state": 1})");
    EXPECT_EQ(extra_key.rfind("> error ", 0), 0u) << extra_key;
    EXPECT_EQ(extra_key.back(), '\n');

    // An identifier's pattern is not in the schema (a pool name may be any address text there).
    EXPECT_EQ(failure(R"({"pools": [{"pool_name": "1abc", "address": ")" + kAddress + R"("}]})"),
              "Invalid JSON after validation: data did not match any variant of untagged enum SimulationOrBacktest");

    EXPECT_EQ(failure(R"({"initial_state": {}, "random_generation_params": {"pools": [{"pool_name": "p", "swap":
                  {"tick_spacing": 9, "frequency": {"poisson": {"nb_of_users_to_simulate": 3}}}}]}})"),
              "[0].random_generation_params.pools[0].data[0]: swap.tick_spacing: lower than 10\n\n");
}

}  // namespace
}  // namespace ombrelix::config
