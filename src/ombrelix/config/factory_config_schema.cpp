/*
 * Builds the JSON-schema documents of the pool factory's configuration out of small builder
 * functions. Each named piece goes through SchemaGenerator::referenced with an id, a display name
 * and a body builder, and the returned value stands where that piece is used. Builders call one
 * another, so one generator gathers every piece of a document. factory_config_schema joins a
 * simulation protocol and a back-test pool list under anyOf. initial_state_schema offers the
 * custom and historical pool states as a tagged choice.
 */
#include "ombrelix/config/factory_config_schema.hpp"

#include "ombrelix/core/identifier.hpp"
#include "ombrelix/num/decimal_schema.hpp"
#include "ombrelix/record/record.hpp"

namespace ombrelix::config {

namespace {

using record::Value;
using Member = ObjectSchema::Member;

// Prefixes for definition ids; kUniswapV3 + "BalanceUnit" gives the id of the balance-unit
// definition, while its display name stays "BalanceUnit".
const std::string kUniswapV3 = "simulator_config::v1::simulation_env::uniswap_v3::";
const std::string kDistribution = "simulator_config::v1::simulation_env::distribution::";
const std::string kEnv = "simulator_config::v1::simulation_env::";

// A content of a pool entry: its name, its id, and its body run in place inside the entry.
struct PoolContent {
    // Display-name suffix: kCustom yields "Pool_for_UniswapV3CustomState".
    std::string name;
    // Id suffix, placed after kEnv + "Pool_for_" or kEnv + "Pools_for_" to form the definition
    // ids.
    std::string id;
    // Builds the content's object schema, whose members pool_subschema merges after "pool_name".
    Value (*body)(SchemaGenerator&);
};

// Every text-like definition here, such as TokenSymbol, EthAddress and Identifier, is built on top
// of this plain string schema with a description.
Value shared_str_subschema(SchemaGenerator& g) {
    return g.referenced("SharedStr", "SharedStr", [](SchemaGenerator&) {
        Value schema = string_schema();
        schema.push_entry(Value::str("description"),
                          Value::str("An immutable string that can be cloned cheaply and compared cheaply when two "
                                     "values share the same text."));
        return schema;
    });
}

// A bare string schema; no address pattern or length is enforced here.
Value eth_addr_subschema(SchemaGenerator& g) {
    return g.referenced("EthAddr", "EthAddr", [](SchemaGenerator&) { return string_schema(); });
}

// Accepts either a string or an unsigned 64-bit number through anyOf, so "10" and 10 both pass.
Value uint64_config_subschema(SchemaGenerator& g) {
    return g.referenced("UInt64", "UInt64", [](SchemaGenerator&) {
        Value schema = Value::map();
        schema.push_entry(Value::str("anyOf"), Value::seq({string_schema(), uint64_schema()}));
        return schema;
    });
}

// Only the two names "token0" and "token1" are allowed.
Value balance_unit_subschema(SchemaGenerator& g) {
    return g.referenced(kUniswapV3 + "BalanceUnit", "BalanceUnit",
                        [](SchemaGenerator&) { return names_schema({"token0", "token1"}); });
}

Value initial_balance_subschema(SchemaGenerator& generator) {
    return generator.referenced(
        kUniswapV3 + "UniswapV3InitialBalance", "UniswapV3InitialBalance", [](SchemaGenerator& g) {
            return ObjectSchema()
                .member(
                    "amount", decimal_subschema(g),
                    {"The initial amount of token0 or token1 (depending on the unit value) in the pool.", true, true})
                .member("unit", balance_unit_subschema(g),
                        {"Specifies if the amount is specified in token0 or token1 units."})
                .build();
        });
}

// Members of a custom pool's starting state. decimals0 and decimals1 are optional 8-bit numbers;
// the rest describe the pair, its fee and its starting balance.
Value custom_state_body(SchemaGenerator& g) {
    return ObjectSchema()
        .member("symbol_token0", token_symbol_subschema(g), {"The symbol of the first token in the selected pool."})
        .member("symbol_token1", token_symbol_subschema(g), {"The symbol of the second token in the selected pool."})
        .member("fee_tier", decimal_subschema(g),
                {"The fee tier of the pool (as a fraction, e.g. 0.0005 for 500 units, not a percentage)", true, true})
        .member("initial_balance", initial_balance_subschema(g),
                {"Parameters to define the initial balance in the pool."})
        .member("decimals0", optional_schema(uint8_schema()),
                {"Decimal precision of token0 (e.g. 6 for USDC). When both decimals are provided the factory skips "
                 "the Dalvorin token-info lookup, making pure simulation possible without a network connection.",
                 false})
        .member("decimals1", optional_schema(uint8_schema()),
                {"Decimal precision of token1 (e.g. 18 for WETH).", false})
        .build();
}

Value historical_state_body(SchemaGenerator& g) {
    return ObjectSchema()
        .member("address", eth_addr_subschema(g),
                {"The address of the real-world pool used to fetch the initial state of the simulated pool."})
        .build();
}

// Shared body of the poisson and linear definitions; closed, so "nb_of_users_to_simulate" is the
// only member allowed.
Value frequency_process_body(SchemaGenerator& g) {
    return ObjectSchema()
        .member("nb_of_users_to_simulate", decimal_subschema(g),
                {"The number of user to simulate via distribution", true, true})
        .closed()
        .build();
}

Value frequency_subschema(SchemaGenerator& generator) {
    return generator.referenced(
        kDistribution + "FrequencyDistribution", "FrequencyDistribution", [](SchemaGenerator& g) {
            // A tagged choice between two definitions with identical bodies but separate ids; only
            // the tag tells them apart.
            return tagged_choice_schema(
                {{"poisson",
                  g.referenced(kDistribution + "PoissonDistribution", "PoissonDistribution", frequency_process_body),
                  "A frequency_process used to simulate the frequency of simulated user transactions."},
                 {"linear",
                  g.referenced(kDistribution + "LinearDistribution", "LinearDistribution", frequency_process_body),
                  ""}});
        });
}

// Appended to the description of each uniform and normal bound.
constexpr std::string_view kTokenUnits = " The value is in Token units (and NOT cToken).";

Value uniform_body(SchemaGenerator& g) {
    // Function-local statics, so each description is concatenated on the first call only and
    // reused afterwards.
    static const std::string min_text =
        "This number refers to the minimum end of the range within which random values are generated or "
        "observed." +
        std::string(kTokenUnits);
    static const std::string max_text =
        "This number refers to the maximum end of the range within which random values are generated or "
        "observed." +
        std::string(kTokenUnits);
    // Closed, so extra keys beside min and max fail validation.
    return ObjectSchema()
        .member("min", decimal_subschema(g), {min_text})
        .member("max", decimal_subschema(g), {max_text})
        .closed()
        .build();
}

Value normal_body(SchemaGenerator& g) {
    static const std::string mean_text =
        "This parameter in a normal random process represents the average or central tendency of the "
        "distribution. It defines the central value around which randomly generated values are clustered or "
        "observed." +
        std::string(kTokenUnits);
    static const std::string std_text =
        "This parameter in a normal random process measures the dispersion or variability around the central "
        "tendency of the distribution. It indicates the spread of random values above and below the mean." +
        std::string(kTokenUnits);
    return ObjectSchema()
        .member("mean", decimal_subschema(g), {mean_text})
        .member("std", decimal_subschema(g), {std_text})
        .closed()
        .build();
}

// A single "weights" array of decimals; the weights' sum is only mentioned in the description and
// not enforced by the schema.
Value discrete_body(SchemaGenerator& g) {
    return ObjectSchema()
        .member("weights", array_schema(decimal_subschema(g)),
                {"This refers to the \"discrete\" random process used to sample token_to_add. Outcomes are picked "
                 "using the weights provided and the sum of the weights should be equal to 1. For example, on any "
                 "random liquidity minting event, the random actor provides a random token to the pool, and the "
                 "token is chosen using the discrete weights provided. If the pool has two tokens WETH and WBTC and "
                 "weights are set as [0.2, 0.8], then in 20% of the cases WETH will be provided, and in 80% of the "
                 "cases WBTC will be provided.",
                 true, true})
        .build();
}

Value value_distribution_subschema(SchemaGenerator& generator) {
    return generator.referenced(kDistribution + "ValueDistribution", "ValueDistribution", [](SchemaGenerator& g) {
        // Referenced once and reused, so the "discrete" and "two_dim_discrete" tags both point at
        // the same Discrete definition.
        const Value discrete = g.referenced(kDistribution + "Discrete", "Discrete", discrete_body);
        return tagged_choice_schema(
            {{"uniform", g.referenced(kDistribution + "UniformDistribution", "UniformDistribution", uniform_body),
              "A uniform random process is a stochastic process in which the probability distribution of the random "
              "variable at any given time is uniform across a specified range. In other words, every value within "
              "the range has an equal probability of occurring at any given point in time, and these probabilities "
              "remain constant over time."},
             {"normal", g.referenced(kDistribution + "NormalDistribution", "NormalDistribution", normal_body),
              "A normal random process with one random variable, also known as a Gaussian process, or a univariate "
              "normal process, is a stochastic process characterized by having its values drawn from a normal "
              "(Gaussian) distribution at every point in time or space. In simpler terms, it is a sequence of "
              "random numbers where each number follows a normal distribution."},
             {"discrete", discrete, ""},
             {"two_dim_discrete", discrete, ""}});
    });
}

Value generation_params_subschema(SchemaGenerator& generator) {
    return generator.referenced(
        "simulator_config::v1::simulation_env::random_generation::TransactionGenerationParams",
        "TransactionGenerationParams", [](SchemaGenerator& g) {
            // tick_spacing is optional and accepts the UInt64 forms; values maps each key to a
            // ValueDistribution.
            return ObjectSchema()
                .member("tick_spacing", optional_schema(uint64_config_subschema(g)), {"", false})
                .member("frequency", frequency_subschema(g),
                        {"Parameters needed to simulate the frequency of the transactions made by simulated users."})
                .member("values", map_schema(value_distribution_subschema(g)),
                        {"Parameters needed to simulate the value of simulated users' transactions.", false})
                .closed()
                .build();
        });
}

// A map from keys to generation parameters, used as the content of each generation pool entry.
Value generation_body(SchemaGenerator& g) { return map_schema(generation_params_subschema(g)); }

// Namespace-scope constants built from kUniswapV3 at start-up; they are declared after the
// prefixes, so within this unit the prefixes are already initialised when these are built.
const PoolContent kCustom{"UniswapV3CustomState", kUniswapV3 + "UniswapV3CustomState", custom_state_body};
const PoolContent kHistorical{"UniswapV3HistoricalState", kUniswapV3 + "UniswapV3HistoricalState",
                              historical_state_body};
const PoolContent kGeneration{"TransactionGeneration",
                              "simulator_config::v1::simulation_env::random_generation::TransactionGeneration",
                              generation_body};

Value pool_subschema(SchemaGenerator& generator, const PoolContent& content) {
    // The pool object starts with "pool_name" and then merges the content's members, so the
    // content's fields sit flat beside the name in each entry.
    return generator.referenced(kEnv + "Pool_for_" + content.id, "Pool_for_" + content.name, [&](SchemaGenerator& g) {
        ObjectSchema pool;
        pool.member("pool_name", identifier_or_addr_subschema(g), {});
        return pool.merge(content.body(g)).build();
    });
}

Value pools_subschema(SchemaGenerator& generator, const PoolContent& content) {
    return generator.referenced(kEnv + "Pools_for_" + content.id, "Pools_for_" + content.name, [&](SchemaGenerator& g) {
        // Closed, with one "pools" array of pool entries; example id: kEnv + "Pools_for_" +
        // kHistorical.id.
        return ObjectSchema().member("pools", array_schema(pool_subschema(g, content)), {"", false}).closed().build();
    });
}

// Both states are optional and the object is closed, so an empty object passes here.
Value initial_state_body(SchemaGenerator& g) {
    return ObjectSchema()
        .member("custom_state", optional_schema(pools_subschema(g, kCustom)),
                {"Custom state is a type of simulation starting state, where the user has the freedom to set all "
                 "parameters of the initial state of the underlying market and token balances.",
                 false})
        .member("historical_state", optional_schema(pools_subschema(g, kHistorical)),
                {"The historical state is a type of simulation start state. The simulation is initialized using a "
                 "snapshot of the market at the given starting timestamp or block number.",
                 false})
        .closed()
        .build();
}

// initial_state goes through its own reference, and the optional random_generation_params reuses
// the pool-list builder with the generation content.
Value protocol_body(SchemaGenerator& g) {
    return ObjectSchema()
        .member("initial_state",
                g.referenced(kUniswapV3 + "Uniswapv3InitialState", "Uniswapv3InitialState", initial_state_body),
                {"The initial state of the protocol refers to the state of the protocol at the start of the "
                 "simulation. This includes market parameters and initial balances of the underlying tokens."})
        .member("random_generation_params", optional_schema(pools_subschema(g, kGeneration)),
                {"Random generator parameters are needed to generate random transactions of simulated users across "
                 "the simulated protocols.",
                 false})
        .closed()
        .build();
}

// A text type that wraps the shared string.
Value shared_text_subschema(SchemaGenerator& generator, const std::string& id, const std::string& name) {
    // The definition's body is whatever shared_str_subschema returns, so TokenSymbol and
    // EthAddress are separate names over the same shared string.
    return generator.referenced(id, name, [](SchemaGenerator& g) { return shared_str_subschema(g); });
}

}  // namespace

Value token_symbol_subschema(SchemaGenerator& g) {
    return shared_text_subschema(g, "simulator_types::token_symbol::TokenSymbol", "TokenSymbol");
}

Value identifier_or_addr_subschema(SchemaGenerator& generator) {
    return generator.referenced(
        "simulator_types::identifier_or_address::IdentifierOrAddr", "IdentifierOrAddr", [](SchemaGenerator& nested) {
            // The address side is a plain shared text; the identifier side adds a pattern.
            Value address = shared_text_subschema(nested, "simulator_types::eth_address::EthAddress", "EthAddress");
            Value identifier =
                nested.referenced("simulator_types::identifier::Identifier", "Identifier", [](SchemaGenerator& g) {
                    // Puts the identifier pattern first, then copies the first entry of what
                    // shared_str_subschema returns into the same map.
                    Value schema = Value::map();
                    schema.push_entry(Value::str("pattern"), Value::str(std::string(core::Identifier::kPattern)));
                    const Value text = shared_str_subschema(g);
                    schema.push_entry(text.key(0), text.value(0));
                    return schema;
                });
            Value schema = Value::map();
            // Address is listed before identifier; a value matching either branch passes.
            schema.push_entry(Value::str("anyOf"), Value::seq({std::move(address), std::move(identifier)}));
            return schema;
        });
}

// Wraps num::decimal_json_schema under the single id "Decimal", shared by every decimal member.
Value decimal_subschema(SchemaGenerator& g) {
    return g.referenced("Decimal", "Decimal", [](SchemaGenerator&) { return num::decimal_json_schema(); });
}

// Uses a fresh generator on each call, so every document holds only the definitions this call
// reached.
Value factory_config_schema() {
    SchemaGenerator g;
    Value schema = Value::map();
    schema.push_entry(Value::str("description"),
                      Value::str("Enum to distinguish between simulation and backtest configurations. Used by protocol "
                                 "factories that support both modes."));
    // The simulation form is listed before the back-test form, which is a pool list of historical
    // states only.
    Value simulation = g.referenced(kUniswapV3 + "UniswapV3Protocol", "UniswapV3Protocol", protocol_body);
    Value backtest = pools_subschema(g, kHistorical);
    schema.push_entry(Value::str("anyOf"), Value::seq({std::move(simulation), std::move(backtest)}));
    return std::move(g).root_document(
        std::move(schema), "SimulationOrBacktest_for_UniswapV3Protocol_and_Pools_for_UniswapV3HistoricalState");
}

// Uses its own generator and references the custom and historical bodies directly, without the
// pool wrappers, under the "Custom" and "Historical" tags.
Value initial_state_schema() {
    SchemaGenerator g;
    Value custom = g.referenced(kCustom.id, kCustom.name, custom_state_body);
    Value historical = g.referenced(kHistorical.id, kHistorical.name, historical_state_body);
    return std::move(g).root_document(
        tagged_choice_schema({{"Custom", std::move(custom), ""}, {"Historical", std::move(historical), ""}}),
        "InitialState");
}

Result<std::string, Error> initial_state_schema_text() {
    // The document is sorted before it is written, so its text does not depend on the order in
    // which definitions were generated.
    auto text = record::to_json(sorted_schema(initial_state_schema()), record::JsonLayout::indented());
    // A writer failure keeps only the writer's error text.
    if (!text) return err(Error(text.error().text()));
    return std::move(*text);
}

}  // namespace ombrelix::config
