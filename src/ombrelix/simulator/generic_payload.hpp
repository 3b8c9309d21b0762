#pragma once
// A transaction's action given by a name and named arguments, for protocols that read their actions from
// free-form values (configured events, Python protocols). The name and the argument keys are identifiers, as
// the configuration's events and the protocols that read them name things; the arguments keep the order of
// their keys.
#include <string>
#include <string_view>

#include "ombrelix/core/identifier.hpp"
#include "ombrelix/record/ordered_map.hpp"
#include "ombrelix/record/record_desc.hpp"
#include "ombrelix/record/value.hpp"

namespace ombrelix::simulator {

// Named JSON values in the order their keys were first given.
using PayloadArgs = record::OrderedMap<core::Identifier, record::Value>;

struct GenericPayload {
    static constexpr std::string_view kTypeTag = "GenericPayload";

    core::Identifier name;
    PayloadArgs args;

    // The argument named `key`, or null.
    const record::Value* arg(std::string_view key) const {
        for (const auto& [k, v] : args.entries)
            if (k.text() == key) return &v;
        return nullptr;
    }

    // The JSON value its record form writes, {"name": .., "args": {..}}, made of the payload itself: the
    // argument values are moved into it, not written again.
    record::Value into_json_value() &&;

    // GenericPayload { name: Identifier(SharedStr("swap")), args: {Identifier(SharedStr("amount")): 5} }
    // (argument values as compact JSON).
    std::string debug_text() const;

    friend bool operator==(const GenericPayload&, const GenericPayload&) = default;
};

// The record "GenericPayload": name, then args as a map (read from a map in any key order, or from a
// sequence of the two). A name or an argument key that is no identifier fails the whole payload with the
// identifier's message.
const record::RecordDesc& describe(record::Tag<GenericPayload>);

}  // namespace ombrelix::simulator
