#pragma once
// TOML texts, read once into a record::Value whose tables keep their keys in document order and whose nodes
// carry their line and column; records are then read from it (errors carry the position of the offending
// key or value). A date-time is a map with the single key "$__toml_private_datetime" holding its text;
// elements of an array beyond a record's fields are not looked at.
#include <string_view>

#include "ombrelix/record/codec.hpp"
#include "ombrelix/record/value.hpp"
#include "ombrelix/record/value_reader.hpp"

namespace ombrelix::record {

// The document's root table; a text that is not TOML fails with the parser's description and position.
Result<Value, ReadError> load_toml(std::string_view text);

inline ValueFlavor toml_flavor() {
    ValueFlavor f;
    f.source = SourceKind::Toml;
    f.positions = true;
    f.leftovers = ValueFlavor::Leftovers::Ignore;
    f.empty_map_is_unit = false;
    return f;
}

template <class T>
Result<T, ReadError> from_toml(std::string_view text) {
    const Value root = OMBRELIX_TRY(load_toml(text));
    ValueReader r(root, toml_flavor());
    T out = OMBRELIX_TRY(read_new<T>(r));
    return out;
}

}  // namespace ombrelix::record
