#pragma once
// An observer of a protocol's fields in the simulator's observable mapping: a generator, by its position in
// the simulator's generator list; a protocol, by its id; or the owner of the base fields, which answers
// nothing.
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "ombrelix/core/identifier_or_addr.hpp"
#include "ombrelix/record/enum_desc.hpp"

namespace ombrelix::simulator {

struct BaseFieldObserver {
    friend bool operator==(const BaseFieldObserver&, const BaseFieldObserver&) = default;
};

struct ObservableOwner : std::variant<std::uint64_t, core::IdentifierOrAddr, BaseFieldObserver> {
    using variant::variant;

    static ObservableOwner generator(std::uint64_t position) {
        return ObservableOwner(std::in_place_index<0>, position);
    }
    static ObservableOwner protocol(core::IdentifierOrAddr id) {
        return ObservableOwner(std::in_place_index<1>, std::move(id));
    }
    static ObservableOwner base_field() { return ObservableOwner(std::in_place_index<2>); }

    const std::uint64_t* generator_position() const noexcept { return std::get_if<0>(this); }
    const core::IdentifierOrAddr* protocol_id() const noexcept { return std::get_if<1>(this); }

    // Generator(2), Protocol(Identifier(..)) or BaseField.
    std::string debug_text() const;
};

// Protocol id -> its observers, in the order they are asked; in the order of the ids, so that a run restored
// from any document holds it as the original did.
using ObservableMapping = std::map<core::IdentifierOrAddr, std::vector<ObservableOwner>>;

// Stored form: {"Generator": position}, {"Protocol": "id"} or "BaseField" (also {"BaseField": null}).
const record::EnumDesc& describe(record::Tag<ObservableOwner>);

}  // namespace ombrelix::simulator
