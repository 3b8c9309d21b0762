#pragma once
// A transaction's action given by a name and named arguments, for protocols that read their actions from
// free-form values (configured events, Python protocols). The arguments keep the order of their keys.
#include <string>
#include <string_view>

#include "ombrelix/core/shared_str.hpp"
#include "ombrelix/record/ordered_map.hpp"
#include "ombrelix/record/record_desc.hpp"
#include "ombrelix/record/value.hpp"

namespace ombrelix::simulator {

// Named JSON values in the order their keys were first given.
using PayloadArgs = record::OrderedMap<core::SharedStr, record::Value>;

struct GenericPayload {
    static constexpr std::string_view kTypeTag = "GenericPayload";

    core::SharedStr name;
    PayloadArgs args;

    // GenericPayload { name: SharedStr("swap"), args: {"amount": 5} } (arguments as compact JSON).
    std::string debug_text() const;

    friend bool operator==(const GenericPayload&, const GenericPayload&) = default;
};

// The record "GenericPayload": name, then args as a map (read from a map in any key order, or from a
// sequence of the two).
const record::RecordDesc& describe(record::Tag<GenericPayload>);

}  // namespace ombrelix::simulator
