/*
 * Registers the bindings' payload, generator and protocol readers with the simulator's open
 * families, and installs the Python protocol lookup.
 */
#include "bindings/binding_families.hpp"

#include <mutex>

#include "bindings/object_binding/object_bindings.hpp"
#include "bindings/object_binding/protocol_binding.hpp"
#include "bindings/object_binding/tx_generator_binding.hpp"
#include "bindings/payload/payload.hpp"
#include "bindings/simulation/python_protocol_lookup.hpp"
#include "ombrelix/simulator/open_families.hpp"

namespace ombrelix::bindings {

void register_binding_families() {
    // The function-local once_flag runs the lambda once per process even if several threads call.
    // Later callers wait for the first call to finish and then do nothing.
    static std::once_flag once;
    std::call_once(once, [] {
        simulator::register_tx_request_payload_type(Payload::kTypeTag, &simulator::read_payload<Payload>);
        simulator::register_tx_generator_type(TxGeneratorBinding::kTypeTag, &read_tx_generator_binding);
        simulator::register_protocol_type(ProtocolBinding::kTypeTag, &read_protocol_binding);
        set_python_protocol_lookup(&held_protocol_object);
    });
}

}  // namespace ombrelix::bindings
