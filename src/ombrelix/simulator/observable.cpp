/*
 * Builds a standard protocol's description: the protocol as its only id, then its two standard
 * rules parsed against the registry in order.
 */
#include "ombrelix/simulator/observable.hpp"

namespace ombrelix::simulator {

Result<fields::ObservableDescription, Error> standard_protocol_description(const core::IdentifierOrAddr& protocol,
                                                                           const fields::SimulatorRegistry& registry) {
    fields::ObservableDescription description;
    description.protocol_ids.push_back(protocol);
    for (const std::string& rule : standard_protocol_rules(protocol.text())) {
        // A rule the registry refuses ends the call with the parser's error.
        description.aggregation_outputs.push_back(OMBRELIX_TRY(fields::parse_aggregation_mapping(rule, registry)));
    }
    return description;
}

}  // namespace ombrelix::simulator
