/*
 * Builds SimulationField values and answers questions about them. Each constructor hashes the
 * variant once and stores the value and its hash together in one immutable shared node, which
 * every accessor then reads. The hash takes the variant index first, then the field object's own
 * hash, then the protocol key, and last the actor's text. The key is preceded by 0 when it is an
 * address and by 1 when it is an identifier.
 */
#include "ombrelix/fields/simulation_field.hpp"

namespace ombrelix::fields {
namespace {

// The leading 0 or 1 keeps an address and an identifier whose bytes happen to match from feeding
// the hasher the same input.
void hash_protocol(const core::IdentifierOrAddr& protocol, FieldHasher& hasher) noexcept {
    if (const auto* address = protocol.address()) {
        hasher.write_u64(0);
        const auto& bytes = address->to_address().bytes;
        hasher.write_text(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    } else {
        hasher.write_u64(1);
        hasher.write_text(protocol.identifier()->text());
    }
}

// The variant index, then each member in order.
std::size_t hash_of(const SimulationField::Variant& value) noexcept {
    FieldHasher hasher;
    hasher.write_u64(value.index());
    // Every alternative has a `field` member, so the DynField's hash is mixed in for all three
    // variants before any protocol or actor.
    std::visit([&](const auto& f) { f.field.hash_into(hasher); }, value);
    if (const auto* f = std::get_if<ProtocolField>(&value)) hash_protocol(f->protocol, hasher);
    if (const auto* f = std::get_if<ActorProtocolField>(&value)) {
        hash_protocol(f->protocol, hasher);
        hasher.write_text(f->actor.text());
    }
    return hasher.finish();
}

}  // namespace

SimulationField::SimulationField(Variant value) {
    const std::size_t hash = hash_of(value);
    // The hash is taken before the value is moved into the node, because hash_of reads the value.
    node_ = std::make_shared<const Node>(Node{std::move(value), hash});
}

const DynField& SimulationField::field() const noexcept {
    return std::visit([](const auto& f) -> const DynField& { return f.field; }, node_->value);
}

const core::IdentifierOrAddr* SimulationField::protocol() const noexcept {
    if (const auto* f = std::get_if<ProtocolField>(&node_->value)) return &f->protocol;
    if (const auto* f = std::get_if<ActorProtocolField>(&node_->value)) return &f->protocol;
    return nullptr;
}

const core::Identifier* SimulationField::actor() const noexcept {
    if (const auto* f = std::get_if<ActorProtocolField>(&node_->value)) return &f->actor;
    return nullptr;
}

std::string SimulationField::debug_text() const {
    static constexpr std::string_view kNames[] = {"BaseField", "ProtocolField", "ActorProtocolField"};
    // index() is 0 to 2, in the same order as kNames and the Variant's alternatives.
    std::string out(kNames[index()]);
    out += " { field: " + field().debug_text();
    if (const auto* p = protocol()) out += ", protocol: " + p->debug_text();
    if (const auto* a = actor()) out += ", actor: " + a->debug_text();
    out += " }";
    return out;
}

}  // namespace ombrelix::fields
