/*
 * Gives protocols a default state check that compares dynamic types against a freshly made
 * new_state(), and the error text it returns on a mismatch.
 */
#include "ombrelix/simulator/protocol.hpp"

#include <typeinfo>

namespace ombrelix::simulator {

Result<void, Error> Protocol::check_state(const ProtocolState& state) const {
    const std::unique_ptr<ProtocolState> made = new_state();
    const ProtocolState& expected = *made;
    // The exact dynamic types must be equal, so a subclass of the expected state type is refused.
    if (typeid(state) == typeid(expected)) return {};
    return err(state_type_mismatch(state, expected.type_tag()));
}

Error state_type_mismatch(const ProtocolState& state, std::string_view expected) {
    return Error("type " + std::string(state.type_tag()) + ", expected " + std::string(expected));
}

}  // namespace ombrelix::simulator
