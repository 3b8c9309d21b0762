#pragma once
// What makes the protocols of one protocol kind of a configuration: given the kind's JSON value, the run's
// time and its shared-state builder, its protocols and the generators that come with them, and the pools
// among those protocols that an arbitrager may trade. A conversion finds a factory by its name (the kind's
// key, "uniswap_v3" for the native pool factory).
#include <memory>
#include <string>
#include <vector>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/core/identifier_or_addr.hpp"
#include "ombrelix/generators/uniswap_v3_pool.hpp"
#include "ombrelix/record/value.hpp"
#include "ombrelix/simulator/simulator_builder.hpp"

namespace ombrelix::config {

// A pool a factory built, as an arbitrager lists it (at the address of the protocol's name), with the name
// of the protocol that runs it.
struct ArbitragePool {
    core::IdentifierOrAddr protocol;
    generators::UniswapV3Pool pool;
};

// What a factory built: its protocols and generators, and the arbitrage pools among those protocols in
// their order (the factory knows which of its protocols are such pools; nobody else looks).
struct FactoryParts {
    simulator::DeferredParts parts;
    std::vector<ArbitragePool> arbitrage_pools;
};

class ProtocolFactory {
public:
    virtual ~ProtocolFactory() = default;

    virtual std::string name() const = 0;
    virtual Result<FactoryParts, Error> create(const record::Value& config, const simulator::SimulationTime& time,
                                               simulator::SharedStateBuilder& shared_state) const = 0;
};

using SharedProtocolFactory = std::shared_ptr<const ProtocolFactory>;

}  // namespace ombrelix::config
