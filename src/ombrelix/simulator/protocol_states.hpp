#pragma once
// The states of the protocols, under each protocol's id. A change is either one state's own change,
// boxed (undone by the state itself), or a state stored or dropped under an id.
#include <map>
#include <memory>
#include <typeinfo>

#include "ombrelix/base/internal_fault.hpp"
#include "ombrelix/core/clone_ptr.hpp"
#include "ombrelix/core/identifier_or_addr.hpp"
#include "ombrelix/core/revertible_ordered_map.hpp"
#include "ombrelix/simulator/protocol.hpp"
#include "ombrelix/simulator/protocol_state.hpp"

namespace ombrelix::simulator {

// In the order of the ids (IdentifierOrAddr's order): protocols are observed in that order, whatever the
// order they were added or read in.
using ProtocolStates = core::RevertibleOrderedMap<core::IdentifierOrAddr, core::ClonePtr<ProtocolState>>;
using ProtocolStatesChange = core::ChangeOf<ProtocolStates>;
using Protocols = std::map<core::IdentifierOrAddr, core::ClonePtr<Protocol>>;

// Every protocol has a state under its id, of the type it expects: a lookup that breaks this is a fault
// of the engine, not of its input.
inline constexpr const char* kMissingProtocolState =
    "protocols should always exist in shared state if they exist in the simulator";

inline const ProtocolState& protocol_state(const ProtocolStates& states, const core::IdentifierOrAddr& id) {
    const auto entry = states.find(id);
    if (entry == states.end() || entry->second == nullptr) panic(kMissingProtocolState);
    return *entry->second;
}

// ProtocolStateOf<S> is final: its dynamic type says it all, more cheaply than a dynamic_cast (a pool's
// state is looked up at every observation).
template <class S>
ProtocolStateOf<S>* typed_protocol_state_of(ProtocolState* state) {
    if (state == nullptr || typeid(*state) != typeid(ProtocolStateOf<S>)) panic(kMissingProtocolState);
    return static_cast<ProtocolStateOf<S>*>(state);
}

template <class S>
const S& typed_protocol_state(const ProtocolStates& states, const core::IdentifierOrAddr& id) {
    const ProtocolState& state = protocol_state(states, id);
    if (typeid(state) != typeid(ProtocolStateOf<S>)) panic(kMissingProtocolState);
    return static_cast<const ProtocolStateOf<S>&>(state).state();
}

}  // namespace ombrelix::simulator
