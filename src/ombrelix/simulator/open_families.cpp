/*
 * Holds the four type registries of the engine's open families, each a function-local static built
 * on first use with this layer's own members. Higher layers add tags through the register_*_type
 * functions, and the const accessors and the registration functions reach the same object.
 */
#include "ombrelix/simulator/open_families.hpp"

#include "ombrelix/core/empty_state.hpp"
#include "ombrelix/simulator/actor_form.hpp"
#include "ombrelix/simulator/core_observables.hpp"
#include "ombrelix/simulator/generic_payload.hpp"
#include "ombrelix/uniswap_v3/pool/pool_state.hpp"

namespace ombrelix::simulator {
namespace {

TxGeneratorTypes& generators() {
    // Actors and core observables are read by their own readers under their type tags.
    static TxGeneratorTypes registry(
        "TxGenerator", {{Actor::kTypeTag, &read_actor_generator}, {CoreObservables::kTypeTag, &read_core_observables}});
    return registry;
}
ProtocolTypes& protocols() {
    // No protocol type belongs to this layer, so protocols join only through
    // register_protocol_type.
    static ProtocolTypes registry("Protocol", {});
    return registry;
}
ProtocolStateTypes& states() {
    static ProtocolStateTypes registry(
        "ProtocolState", {{type_tag_of<core::EmptyState>, &read_protocol_state<core::EmptyState>},
                          {type_tag_of<uniswap_v3::UniswapV3State>, &read_protocol_state<uniswap_v3::UniswapV3State>}});
    return registry;
}
TxRequestPayloadTypes& payloads() {
    static TxRequestPayloadTypes registry("TxRequestPayload",
                                          {{type_tag_of<GenericPayload>, &read_payload<GenericPayload>}});
    return registry;
}

}  // namespace

const TxGeneratorTypes& tx_generator_types() { return generators(); }
const ProtocolTypes& protocol_types() { return protocols(); }
const ProtocolStateTypes& protocol_state_types() { return states(); }
const TxRequestPayloadTypes& tx_request_payload_types() { return payloads(); }

// Adds to the same static the readers use, so these calls must come before the family's first
// read.
void register_tx_generator_type(std::string_view tag, TxGeneratorTypes::ReadFn read) { generators().add({tag, read}); }
void register_protocol_type(std::string_view tag, ProtocolTypes::ReadFn read) { protocols().add({tag, read}); }
void register_protocol_state_type(std::string_view tag, ProtocolStateTypes::ReadFn read) { states().add({tag, read}); }
void register_tx_request_payload_type(std::string_view tag, TxRequestPayloadTypes::ReadFn read) {
    payloads().add({tag, read});
}

}  // namespace ombrelix::simulator
