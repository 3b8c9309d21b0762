#include "ombrelix/fields/simulation_field.hpp"

namespace ombrelix::fields {
namespace {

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

}  // namespace

const DynField& SimulationField::field() const noexcept {
    return std::visit([](const auto& f) -> const DynField& { return f.field; }, value_);
}

const core::IdentifierOrAddr* SimulationField::protocol() const noexcept {
    if (const auto* f = std::get_if<ProtocolField>(&value_)) return &f->protocol;
    if (const auto* f = std::get_if<ActorProtocolField>(&value_)) return &f->protocol;
    return nullptr;
}

const core::Identifier* SimulationField::actor() const noexcept {
    if (const auto* f = std::get_if<ActorProtocolField>(&value_)) return &f->actor;
    return nullptr;
}

std::size_t SimulationField::hash() const noexcept {
    FieldHasher hasher;
    hasher.write_u64(value_.index());
    field().hash_into(hasher);
    if (const auto* p = protocol()) hash_protocol(*p, hasher);
    if (const auto* a = actor()) hasher.write_text(a->text());
    return hasher.finish();
}

std::string SimulationField::debug_text() const {
    static constexpr std::string_view kNames[] = {"BaseField", "ProtocolField", "ActorProtocolField"};
    std::string out(kNames[value_.index()]);
    out += " { field: " + field().debug_text();
    if (const auto* p = protocol()) out += ", protocol: " + p->debug_text();
    if (const auto* a = actor()) out += ", actor: " + a->debug_text();
    out += " }";
    return out;
}

}  // namespace ombrelix::fields
