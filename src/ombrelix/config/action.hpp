#pragma once
// What an event does when it fires: an action sends `call` (every key of the action besides its four named
// ones, as a JSON object) to a protocol, when its condition, if any, holds. Custom variables are named JSON
// values carried by strategies and actions; nothing evaluates them.
//
// Read from buffered content (the configuration) or from the JSON values the writers make (the converted
// side); written into JSON values, empty lists and an absent condition left out.
#include <optional>
#include <string>
#include <vector>

#include "ombrelix/config/record_side.hpp"
#include "ombrelix/core/identifier.hpp"
#include "ombrelix/core/identifier_or_addr.hpp"
#include "ombrelix/core/shared_str.hpp"
#include "ombrelix/record/ordered_map.hpp"
#include "ombrelix/record/record_desc.hpp"
#include "ombrelix/record/value.hpp"

namespace ombrelix::core {
class DebugFormatter;
}

namespace ombrelix::config {

// The text of a condition in the expression language, kept as written until the generator compiles it.
struct RawConditionConfig {
    core::SharedStr text;

    // RawConditionConfig("x > 1").
    void write_debug(core::DebugFormatter& f) const;
    friend bool operator==(const RawConditionConfig&, const RawConditionConfig&) = default;
};
record::Status record_read(record::Reader& r, RawConditionConfig& out);
void record_write(record::Writer& w, const RawConditionConfig& v);

template <class Side>
struct CustomVariableOf {
    std::string name;     // any text, the empty one included
    record::Value value;  // a JSON value

    void write_debug(core::DebugFormatter& f) const;
    friend bool operator==(const CustomVariableOf&, const CustomVariableOf&) = default;
};

// A JSON object's members in the order of their first occurrence (a key given again takes the later value).
using JsonObject = record::OrderedMap<std::string, record::Value>;

template <class Side>
struct ActionOf {
    core::Identifier action_name;
    std::optional<RawConditionConfig> condition;
    core::IdentifierOrAddr protocol_id;
    std::vector<CustomVariableOf<Side>> custom_variables;
    JsonObject call;

    void write_debug(core::DebugFormatter& f) const;
    friend bool operator==(const ActionOf&, const ActionOf&) = default;
};

using CustomVariableConfig = CustomVariableOf<ConfigSide>;
using CustomVariable = CustomVariableOf<ConvertedSide>;
using ActionConfig = ActionOf<ConfigSide>;
using Action = ActionOf<ConvertedSide>;

template <class Side>
const record::RecordDesc& describe(record::Tag<CustomVariableOf<Side>>);
template <class Side>
const record::RecordDesc& describe(record::Tag<ActionOf<Side>>);

}  // namespace ombrelix::config
