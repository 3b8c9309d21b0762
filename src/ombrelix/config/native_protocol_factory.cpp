#include "ombrelix/config/native_protocol_factory.hpp"

#include "ombrelix/config/factory_config_reader.hpp"
#include "ombrelix/config/factory_config_schema.hpp"
#include "ombrelix/config/protocol_config_validation.hpp"
#include "ombrelix/config/schema_validation.hpp"
#include "ombrelix/config/simulator_builder_conversion.hpp"
#include "ombrelix/generators/builder_pool_sources.hpp"
#include "ombrelix/protocols/uniswap_v3/pool_factory.hpp"
#include "ombrelix/protocols/uniswap_v3/pool_factory_config_form.hpp"
#include "ombrelix/record/record.hpp"

namespace ombrelix::config {

namespace {

// The pools of a configuration whose fields are already checked.
Result<simulator::DeferredParts, Error> build_native_pools(const protocols::UniswapV3FactoryConfig& config,
                                                           const simulator::SimulationTime& time,
                                                           simulator::SharedStateBuilder& shared_state) {
    if (const auto* simulation = std::get_if<protocols::UniswapV3Protocol>(&config);
        simulation && simulation->random_generation_params) {
        warn_unused("random_generation_params");
    }
    generators::BuilderPoolSources sources(shared_state);
    protocols::BuiltPools built = OMBRELIX_TRY(protocols::create_from_config(time, sources.sources(), config));
    return simulator::DeferredParts{std::move(built.protocols), std::move(built.generators)};
}

}  // namespace

Result<simulator::DeferredParts, Error> create_native_pools(const protocols::UniswapV3FactoryConfig& config,
                                                            const simulator::SimulationTime& time,
                                                            simulator::SharedStateBuilder& shared_state) {
    OMBRELIX_TRY(check_factory_config(config));
    return build_native_pools(config, time, shared_state);
}

Result<simulator::DeferredParts, Error> NativeProtocolFactory::create(
    const record::Value& config, const simulator::SimulationTime& time,
    simulator::SharedStateBuilder& shared_state) const {
    auto checked = validate_against_root_schema(config, factory_config_schema());
    if (!checked.ok()) {
        return err(std::move(checked).error().context("Protocol provided an invalid config for " + name()));
    }
    // parse_factory_config has checked the fields already.
    const protocols::UniswapV3FactoryConfig read = OMBRELIX_TRY(parse_factory_config(*checked));
    return build_native_pools(read, time, shared_state);
}

}  // namespace ombrelix::config
