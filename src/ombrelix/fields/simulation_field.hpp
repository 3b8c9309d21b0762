#pragma once
// The name of everything a run can measure: a field of the simulation as a whole, of one protocol, or of
// one actor on one protocol, holding the shared field object that says which metric. Metrics are collected
// in maps keyed by SimulationField, so equality and hashing are structural (addresses by their 20 bytes).
#include <cstddef>
#include <functional>
#include <string>
#include <variant>

#include <string_view>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/core/composed_identifier.hpp"
#include "ombrelix/core/identifier.hpp"
#include "ombrelix/core/identifier_or_addr.hpp"
#include "ombrelix/fields/field.hpp"
#include "ombrelix/record/reader.hpp"
#include "ombrelix/record/writer.hpp"

namespace ombrelix::fields {

class RegistryError;
class SimulatorRegistry;

struct BaseField {
    DynField field;
    friend bool operator==(const BaseField&, const BaseField&) = default;
};

struct ProtocolField {
    DynField field;
    core::IdentifierOrAddr protocol;
    friend bool operator==(const ProtocolField&, const ProtocolField&) = default;
};

struct ActorProtocolField {
    DynField field;
    core::IdentifierOrAddr protocol;
    core::Identifier actor;
    friend bool operator==(const ActorProtocolField&, const ActorProtocolField&) = default;
};

class SimulationField {
public:
    using Variant = std::variant<BaseField, ProtocolField, ActorProtocolField>;

    SimulationField(BaseField f) : value_(std::move(f)) {}
    SimulationField(ProtocolField f) : value_(std::move(f)) {}
    SimulationField(ActorProtocolField f) : value_(std::move(f)) {}

    // Resolves a parsed field name through the registry (simulator_registry.hpp): one component goes to the
    // base parser, two to the protocol's entry, three to the actor (checked first) and the protocol's actor
    // parser. The field keeps the registry's own protocol key and actor.
    static Result<SimulationField, RegistryError> from_composed_identifier(const SimulatorRegistry& registry,
                                                                           const core::ComposedIdentifier& name);
    // Parses the text with the composed-identifier grammar and resolves it; either failure comes back as the
    // general error value.
    static Result<SimulationField, Error> parse(const SimulatorRegistry& registry, std::string_view text);

    const Variant& variant() const noexcept { return value_; }
    // 0 BaseField, 1 ProtocolField, 2 ActorProtocolField.
    std::size_t index() const noexcept { return value_.index(); }
    const DynField& field() const noexcept;
    // The protocol of a ProtocolField or ActorProtocolField, else nullptr.
    const core::IdentifierOrAddr* protocol() const noexcept;
    // The actor of an ActorProtocolField, else nullptr.
    const core::Identifier* actor() const noexcept;

    // The variant index, then each member in order.
    std::size_t hash() const noexcept;
    // ProtocolField { field: DynField(..), protocol: Identifier(Identifier(SharedStr("pool"))) }.
    std::string debug_text() const;

    friend bool operator==(const SimulationField&, const SimulationField&) = default;

private:
    Variant value_;
};

// Stored form: the enumeration SimulationField of three struct variants, {"BaseField": {"field": ..}},
// {"ProtocolField": {"field": .., "protocol": ".."}}, {"ActorProtocolField": {.., "actor": ".."}}, the
// field object in its type-tag envelope. MessagePack writes the variants' members as arrays.
Result<SimulationField, record::ReadError> record_read(record::Reader& r, record::Tag<SimulationField>);
void record_write(record::Writer& w, const SimulationField& value);

}  // namespace ombrelix::fields

template <>
struct std::hash<ombrelix::fields::SimulationField> {
    std::size_t operator()(const ombrelix::fields::SimulationField& field) const noexcept { return field.hash(); }
};
