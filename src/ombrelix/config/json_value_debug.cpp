/*
 * Writes a JSON-shaped record::Value through the debug formatter by kind. Scalars become named
 * tuples, floats use their JSON float text written raw, and sequences and maps become lists and
 * maps. Each nested item goes back through debug_json, so nesting of any depth recurses.
 */
#include "ombrelix/config/json_value_debug.hpp"

#include "ombrelix/record/float_text.hpp"

namespace ombrelix::config {

void JsonValueDebug::write_debug(core::DebugFormatter& f) const {
    using record::Kind;
    switch (value.kind()) {
        case Kind::Null: return f.unit("Null");
        case Kind::Bool: return f.tuple("Bool").field(value.as_bool()).finish();
        case Kind::U64: return f.tuple("Number").field(value.as_u64()).finish();
        case Kind::I64: return f.tuple("Number").field(value.as_i64()).finish();
        case Kind::F64: {
            // Using the JSON text form gives floats the same spelling they have in JSON output
            // instead of the formatter's default.
            const std::string text = record::json_float_text(value.as_f64());
            return f.tuple("Number").field(core::DebugRaw{text}).finish();
        }
        case Kind::Str: return f.tuple("String").field(value.text()).finish();
        case Kind::Seq: {
            // The label is written as a unit before the list opens, giving "Array [..]"; maps do
            // the same with "Object ".
            f.unit("Array ");
            auto list = f.list();
            for (const record::Value& item : value.items()) list.field(debug_json(item));
            return list.finish();
        }
        case Kind::Map: {
            f.unit("Object ");
            auto map = f.map();
            for (std::size_t i = 0; i < value.map_size(); ++i)
                map.entry(value.key(i).text(), debug_json(value.value(i)));
            return map.finish();
        }
        default: return f.unit("Other");  // not a JSON value (wide integers, bytes)
    }
}

}  // namespace ombrelix::config
