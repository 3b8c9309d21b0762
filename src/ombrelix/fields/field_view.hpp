#pragma once
// Typed views of simulation fields: code that computes a field's value asks whether a SimulationField has a
// given shape and holds a field object of a given kind, and gets references to the concrete value and to
// the protocol and actor members, without copying anything.
#include <cstddef>
#include <optional>

#include "ombrelix/fields/actor_any_protocol_field.hpp"
#include "ombrelix/fields/common_field.hpp"
#include "ombrelix/fields/simulation_field.hpp"

namespace ombrelix::fields {

template <class T>
struct FieldMatch {
    std::size_t variant;  // 0 BaseField, 1 ProtocolField, 2 ActorProtocolField
    const T& field;
    const core::IdentifierOrAddr* protocol;  // variants 1 and 2
    const core::Identifier* actor;           // variant 2
};

// A FieldMatch when the field is of variant `Variant` (0 BaseField, 1 ProtocolField, 2 ActorProtocolField)
// and its field object holds a T; no match otherwise.
template <class T, std::size_t Variant>
std::optional<FieldMatch<T>> view_field(const SimulationField& field) {
    if (field.index() != Variant) return std::nullopt;
    const T* value = field.field().template as<T>();
    if (value == nullptr) return std::nullopt;
    return FieldMatch<T>{Variant, *value, field.protocol(), field.actor()};
}

// A ProtocolField holding a CommonField (the market spot of a pair on "common").
inline std::optional<FieldMatch<CommonField>> common_view(const SimulationField& field) {
    return view_field<CommonField, 1>(field);
}
// An ActorProtocolField holding an ActorAnyProtocolField (an actor's field on "all").
inline std::optional<FieldMatch<ActorAnyProtocolField>> actor_any_protocol_view(const SimulationField& field) {
    return view_field<ActorAnyProtocolField, 2>(field);
}

}  // namespace ombrelix::fields
