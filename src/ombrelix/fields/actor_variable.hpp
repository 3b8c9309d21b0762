#pragma once
// Actor variables: named variables an actor carries beside its protocols, named <actor>.variables.<name>.
// The field holds only the variable's name; the actor is part of the simulation field around it.
#include <string>
#include <string_view>

#include "ombrelix/core/identifier.hpp"
#include "ombrelix/fields/field_hasher.hpp"
#include "ombrelix/record/reader.hpp"
#include "ombrelix/record/writer.hpp"

namespace ombrelix::fields {

struct ActorVariable {
    static constexpr std::string_view kTypeTag = "ActorVariable";

    core::Identifier name;

    void hash_into(FieldHasher& hasher) const noexcept { hasher.write_text(name.text()); }
    // ActorVariable(Identifier(SharedStr("cash"))).
    std::string debug_text() const { return "ActorVariable(" + name.debug_text() + ")"; }
    friend bool operator==(const ActorVariable&, const ActorVariable&) = default;
};

Result<ActorVariable, record::ReadError> record_read(record::Reader& r, record::Tag<ActorVariable>);
void record_write(record::Writer& w, const ActorVariable& value);

}  // namespace ombrelix::fields
