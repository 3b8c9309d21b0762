/*
 * Builds the shared test registry and the small values the field tests need. symbol and identifier
 * unwrap creation results, and usdc_weth gives a two-token whitelist. option builds one parser
 * option, and config_parsers builds the protocol and actor parsers from the UniswapV3 description.
 * test_registry returns a MetricRegistry by value, and callers may keep it in a static to build it
 * once.
 */
#pragma once
// A registry as a simulator's set-up leaves it: actors alice and bob, the common tokens USDC and WETH, a
// Uniswap V3 pool "pool" and one registered under an address, actor variables, and a protocol "cfg"
// described by configuration.
#include <memory>
#include <string_view>
#include <vector>

#include "ombrelix/core/token_symbol.hpp"
#include "ombrelix/fields/actor_variable_parser.hpp"
#include "ombrelix/fields/config_field_parser.hpp"
#include "ombrelix/fields/empty_field_parser.hpp"
#include "ombrelix/fields/metric_registry.hpp"
#include "ombrelix/fields/protocol_parser_config.hpp"
#include "ombrelix/fields/whitelist_field_parser.hpp"

namespace ombrelix::fields::testing {

// The address is written in lowercase, which is the form canonical names use.
inline constexpr std::string_view kPoolAddress = "0x5aaeb6053f3e94c9b9a09f33669435e7ef1beaed";

// These helpers dereference create() without a check, so callers must pass text that create
// accepts.
inline core::TokenSymbol symbol(std::string_view text) { return *core::TokenSymbol::create(text); }
inline core::Identifier identifier(std::string_view text) { return *core::Identifier::create(text); }

// Two tokens, USDC then WETH. Each protocol calls this again, so each parser gets its own
// whitelist.
inline Whitelist usdc_weth() {
    const std::vector<core::TokenSymbol> symbols{symbol("USDC"), symbol("WETH")};
    return Whitelist::from_symbols(symbols);
}

// The brace list fills type, name and positional in that order.
inline ConfigFieldParserOption option(ConfigFieldParameterType type, std::string_view name, bool positional) {
    return {type, identifier(name), positional};
}

// The parsers of the built-in Uniswap V3 description, with the whitelist [USDC, WETH] or none.
inline std::pair<ConfigFieldParser, ConfigFieldParser> config_parsers(bool with_whitelist = true) {
    // Component values are passed in the order of the description's components. UniswapV3 has one,
    // the token whitelist. An empty vector leaves the whitelist unbuilt.
    std::vector<record::Value> components;
    if (with_whitelist)
        components.push_back(record::Value::seq({record::Value::str("USDC"), record::Value::str("WETH")}));
    return build_config_parsers(uniswap_v3_metric_config(), components).value();
}

inline MetricRegistry test_registry() {
    MetricRegistry metrics;
    // registry() returns a mutable reference to the MetricRegistry's inner registry, so the
    // changes below apply to the MetricRegistry that is returned.
    auto& registry = metrics.registry();
    (void)registry.add_actor("alice");
    (void)registry.add_actor("bob");
    const std::vector<core::TokenSymbol> common{symbol("USDC"), symbol("WETH")};
    // The common tokens go into both the market-spot parser and the all-protocols actor parser.
    // find_parser's result is used without a check.
    registry.find_parser<CommonFieldParser>()->whitelist().extend_unique(common);
    registry.find_parser<ActorAnyProtocolFieldParser>()->whitelist().extend_unique(common);
    (void)registry.add_protocol("pool", std::make_unique<UniswapV3Parser>(usdc_weth()),
                                std::make_unique<ActorUniswapV3Parser>(usdc_weth()));
    (void)registry.add_protocol(kPoolAddress, std::make_unique<UniswapV3Parser>(usdc_weth()),
                                std::make_unique<ActorUniswapV3Parser>(usdc_weth()));
    // alice has cash and inventory. bob has an entry with no variables, which gives the "Actor bob
    // doesn't possess variable cash" error.
    ActorVariableParser::Variables variables;
    variables[identifier("alice")] = {identifier("cash"), identifier("inventory")};
    variables[identifier("bob")] = {};
    (void)registry.add_protocol("variables", std::make_unique<EmptyFieldParser>(),
                                std::make_unique<ActorVariableParser>(std::move(variables)));
    // The pair returned is split and each parser moved into its own heap object. One serves
    // protocol metrics, the other actor metrics.
    auto [cfg_protocol, cfg_actor] = config_parsers();
    (void)registry.add_protocol("cfg", std::make_unique<ConfigFieldParser>(std::move(cfg_protocol)),
                                std::make_unique<ConfigFieldParser>(std::move(cfg_actor)));
    return metrics;
}

}  // namespace ombrelix::fields::testing
