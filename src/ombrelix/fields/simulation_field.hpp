#pragma once
// The name of everything a run can measure: a field of the simulation as a whole, of one protocol, or of
// one actor on one protocol, holding the shared field object that says which metric. Metrics are collected
// in maps keyed by SimulationField, so equality and hashing are structural (addresses by their 20 bytes).
// A field is immutable: its parts sit in one shared node with their hash, computed once when the field is
// made, so that copies cost a reference count and the maps of every block never hash a field's bytes again.
#include <cstddef>
#include <functional>
#include <memory>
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

    SimulationField(BaseField f) : SimulationField(Variant(std::move(f))) {}
    SimulationField(ProtocolField f) : SimulationField(Variant(std::move(f))) {}
    SimulationField(ActorProtocolField f) : SimulationField(Variant(std::move(f))) {}

    // Resolves a parsed field name through the registry (simulator_registry.hpp): one component goes to the
    // base parser, two to the protocol's entry, three to the actor (checked first) and the protocol's actor
    // parser. The field keeps the registry's own protocol key and actor.
    static Result<SimulationField, RegistryError> from_composed_identifier(const SimulatorRegistry& registry,
                                                                           const core::ComposedIdentifier& name);
    // Parses the text with the composed-identifier grammar and resolves it; either failure comes back as the
    // general error value.
    static Result<SimulationField, Error> parse(const SimulatorRegistry& registry, std::string_view text);

    const Variant& variant() const noexcept { return node_->value; }
    // 0 BaseField, 1 ProtocolField, 2 ActorProtocolField.
    std::size_t index() const noexcept { return node_->value.index(); }
    const DynField& field() const noexcept;
    // The protocol of a ProtocolField or ActorProtocolField, else nullptr.
    const core::IdentifierOrAddr* protocol() const noexcept;
    // The actor of an ActorProtocolField, else nullptr.
    const core::Identifier* actor() const noexcept;

    // Of the variant index, then each member in order; computed when the field was made.
    std::size_t hash() const noexcept { return node_->hash; }
    // ProtocolField { field: DynField(..), protocol: Identifier(Identifier(SharedStr("pool"))) }.
    std::string debug_text() const;

    friend bool operator==(const SimulationField& a, const SimulationField& b) noexcept {
        return a.node_ == b.node_ || (a.node_->hash == b.node_->hash && a.node_->value == b.node_->value);
    }

private:
    struct Node {
        Variant value;
        std::size_t hash;
    };

    explicit SimulationField(Variant value);

    std::shared_ptr<const Node> node_;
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
