#pragma once
// What makes the protocols of one protocol kind of a configuration: given the kind's JSON value, the run's
// time and its shared-state builder, its protocols and the generators that come with them. A conversion
// finds a factory by its name (the kind's key, "uniswap_v3" for the native pool factory).
#include <memory>
#include <string>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/record/value.hpp"
#include "ombrelix/simulator/simulator_builder.hpp"

namespace ombrelix::config {

class ProtocolFactory {
public:
    virtual ~ProtocolFactory() = default;

    virtual std::string name() const = 0;
    virtual Result<simulator::DeferredParts, Error> create(const record::Value& config,
                                                           const simulator::SimulationTime& time,
                                                           simulator::SharedStateBuilder& shared_state) const = 0;
};

using SharedProtocolFactory = std::shared_ptr<const ProtocolFactory>;

}  // namespace ombrelix::config
