#pragma once
// The debug form of a JSON value held in a record::Value: Null, Bool(true), Number(1.5), String("x"),
// Array [..] and Object {"k": ..}.
#include "ombrelix/core/debug_formatter.hpp"
#include "ombrelix/record/value.hpp"

namespace ombrelix::config {

struct JsonValueDebug {
    const record::Value& value;
    void write_debug(core::DebugFormatter& f) const;
};

inline JsonValueDebug debug_json(const record::Value& value) { return JsonValueDebug{value}; }

}  // namespace ombrelix::config
