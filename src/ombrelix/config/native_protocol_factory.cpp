/*
 * Connects the native pool factory to configuration: a raw value is checked against a freshly
 * generated schema, read, field-checked, and handed to the pool factory. The pool factory's result
 * is split into deferred simulator parts plus an arbitrage-pool entry per built protocol.
 * create_native_pools takes a configuration that is already read, so it runs the field checks
 * itself before building.
 */
#include "ombrelix/config/native_protocol_factory.hpp"

#include <iterator>

#include "ombrelix/config/factory_config_reader.hpp"
#include "ombrelix/config/factory_config_schema.hpp"
#include "ombrelix/config/protocol_config_validation.hpp"
#include "ombrelix/config/schema_validation.hpp"
#include "ombrelix/config/simulator_builder_conversion.hpp"
#include "ombrelix/generators/builder_pool_sources.hpp"
#include "ombrelix/protocols/uniswap_v3/pool_factory.hpp"
#include "ombrelix/protocols/uniswap_v3/pool_factory_config_form.hpp"
#include "ombrelix/record/record.hpp"
#include "ombrelix/simulator/address_from_name.hpp"

namespace ombrelix::config {

namespace {

// The pools of a configuration whose fields are already checked.
Result<protocols::BuiltPools, Error> build_native_pools(const protocols::UniswapV3FactoryConfig& config,
                                                        const simulator::SimulationTime& time,
                                                        simulator::SharedStateBuilder& shared_state) {
    // A simulation's random_generation_params only get a warning; the pools are still built
    // without them.
    if (const auto* simulation = std::get_if<protocols::UniswapV3Protocol>(&config);
        simulation && simulation->random_generation_params) {
        warn_unused("random_generation_params");
    }
    // The pool sources are built over shared_state, which the pool factory then reads through
    // sources().
    generators::BuilderPoolSources sources(shared_state);
    return protocols::create_from_config(time, sources.sources(), config);
}

simulator::DeferredParts deferred_parts(protocols::BuiltPools built) {
    // Consumes built: protocols are moved out element by element and generators are moved whole.
    return simulator::DeferredParts{
        {std::make_move_iterator(built.protocols.begin()), std::make_move_iterator(built.protocols.end())},
        std::move(built.generators)};
}

// The pool as an arbitrager lists it, at the address of its name.
ArbitragePool arbitrage_pool(const protocols::UniswapV3& pool) {
    // The address comes from the pool's name; the fee is narrowed from its low 64 bits to 32, and
    // the last two fields are left empty.
    return {pool.id, generators::UniswapV3Pool{simulator::address_from_name(pool.id.text()),
                                               static_cast<std::uint32_t>(pool.fee.low_u64()), pool.token.first,
                                               pool.token.second, pool.token_decimals.first, pool.token_decimals.second,
                                               std::nullopt, std::nullopt}};
}

}  // namespace

Result<simulator::DeferredParts, Error> create_native_pools(const protocols::UniswapV3FactoryConfig& config,
                                                            const simulator::SimulationTime& time,
                                                            simulator::SharedStateBuilder& shared_state) {
    // A configuration that is already read has skipped parse_factory_config, so the field checks
    // run here.
    OMBRELIX_TRY(check_factory_config(config));
    return deferred_parts(OMBRELIX_TRY(build_native_pools(config, time, shared_state)));
}

Result<FactoryParts, Error> NativeProtocolFactory::create(const record::Value& config,
                                                          const simulator::SimulationTime& time,
                                                          simulator::SharedStateBuilder& shared_state) const {
    // Generates the root schema afresh on each call; parse_factory_config then validates the
    // checked value against its compiled schema too.
    auto checked = validate_against_root_schema(config, factory_config_schema());
    if (!checked.ok()) {
        return err(std::move(checked).error().context("Protocol provided an invalid config for " + name()));
    }
    // parse_factory_config has checked the fields already.
    const protocols::UniswapV3FactoryConfig read = OMBRELIX_TRY(parse_factory_config(*checked));
    protocols::BuiltPools built = OMBRELIX_TRY(build_native_pools(read, time, shared_state));
    FactoryParts made;
    // Arbitrage pools must be collected before deferred_parts moves the protocols out of built.
    for (const auto& native : built.protocols) made.arbitrage_pools.push_back(arbitrage_pool(native->pool()));
    made.parts = deferred_parts(std::move(built));
    return made;
}

}  // namespace ombrelix::config
