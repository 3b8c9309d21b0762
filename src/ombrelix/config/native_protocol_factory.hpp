#pragma once
// The native Uniswap V3 pool factory as a configuration's protocol factory ("uniswap_v3"): the kind's value
// is checked against the factory's schema, read, its simulation form checked field by field, and the
// pools built (a back-test's with their replay generators); every pool is an arbitrage pool. Token
// information comes from the data library's token query, historical pools and their replay from the data
// library's client.
#include "ombrelix/config/protocol_factory.hpp"
#include "ombrelix/protocols/uniswap_v3/pool_factory_config.hpp"

namespace ombrelix::config {

class NativeProtocolFactory final : public ProtocolFactory {
public:
    std::string name() const override { return "uniswap_v3"; }
    // "Protocol provided an invalid config for uniswap_v3" (the schema check's error as its cause), then
    // parse_factory_config's error, or the pool factory's.
    Result<FactoryParts, Error> create(const record::Value& config, const simulator::SimulationTime& time,
                                       simulator::SharedStateBuilder& shared_state) const override;
};

// The pools of a configuration already read (what the Python factory's build_from_config builds): the field
// checks of the form read, then the pool factory.
Result<simulator::DeferredParts, Error> create_native_pools(const protocols::UniswapV3FactoryConfig& config,
                                                            const simulator::SimulationTime& time,
                                                            simulator::SharedStateBuilder& shared_state);

}  // namespace ombrelix::config
