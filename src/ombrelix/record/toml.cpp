/*
 * Converts a TOML text into a record::Value tree. load_toml first runs the raw-text nesting check
 * to keep texts nested too deep away from toml++, then parses and walks the root table through
 * convert and convert_table. Every node gets its source line and column, and each table's entries
 * are re-sorted by key position so the map follows the document. Depth starts at 1 for the root
 * and grows by one per table or array; a date, time or date-time also counts one level, because it
 * becomes a single-entry map.
 */
#include "ombrelix/record/toml.hpp"

#include <algorithm>
#include <sstream>

#include <toml++/toml.h>

#include "ombrelix/record/toml_nesting.hpp"

namespace ombrelix::record {
namespace {

Value::Position position_of(const toml::source_region& r) {
    return Value::Position{static_cast<std::uint32_t>(r.begin.line), static_cast<std::uint32_t>(r.begin.column)};
}

ReadError too_deep(const toml::node& n) {
    const auto& b = n.source().begin;
    return ReadError("recursion limit exceeded", static_cast<std::uint32_t>(b.line),
                     static_cast<std::uint32_t>(b.column));
}

// `depth` counts the tables and arrays from the root table (1) down to the node.
Result<Value, ReadError> convert(const toml::node& n, int depth);

Result<Value, ReadError> convert_table(const toml::table& t, int depth) {
    // The check comes before anything is built, so the error carries this table's own position.
    // With kTomlMaxDepth 128, a table at depth 127 converts and one at 128 fails.
    if (depth >= kTomlMaxDepth) return err(too_deep(t));
    // toml++ keeps keys sorted; the document order is the order of their positions.
    std::vector<std::pair<const toml::key*, const toml::node*>> entries;
    for (auto&& [k, v] : t) entries.emplace_back(&k, &v);
    // Orders by the line, then the column, where each key starts. The sort is stable, so keys
    // whose positions compare equal keep toml++'s sorted order.
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        const auto& pa = a.first->source().begin;
        const auto& pb = b.first->source().begin;
        return pa.line != pb.line ? pa.line < pb.line : pa.column < pb.column;
    });
    Value m = Value::map();
    m.set_position(position_of(t.source()));
    for (const auto& [k, v] : entries) {
        Value key = Value::str(std::string(k->str()));
        // The key node carries its own position, so an error about a key can point at the key
        // rather than at its value.
        key.set_position(position_of(k->source()));
        m.push_entry(std::move(key), OMBRELIX_TRY(convert(*v, depth + 1)));
    }
    return m;
}

template <class T>
std::string printed(const T& v) {
    // The text is whatever operator<< of the toml++ date and time types prints.
    std::ostringstream os;
    os << v;
    return os.str();
}

Result<Value, ReadError> convert(const toml::node& n, int depth) {
    Value v;
    switch (n.type()) {
        case toml::node_type::table: return convert_table(*n.as_table(), depth);
        case toml::node_type::array: {
            // Tables check their depth in convert_table. Arrays check here, because arrays of
            // tables can nest deeper than the raw-text scan counts.
            if (depth >= kTomlMaxDepth) return err(too_deep(n));
            v = Value::seq();
            for (const toml::node& x : *n.as_array()) v.push(OMBRELIX_TRY(convert(x, depth + 1)));
            break;
        }
        case toml::node_type::string: v = Value::str(std::string(n.as_string()->get())); break;
        case toml::node_type::integer: v = Value::integer(n.as_integer()->get()); break;
        case toml::node_type::floating_point: v = Value::f64(n.as_floating_point()->get()); break;
        case toml::node_type::boolean: v = Value::boolean(n.as_boolean()->get()); break;
        case toml::node_type::date:
        case toml::node_type::time:
        case toml::node_type::date_time: {
            if (depth >= kTomlMaxDepth) return err(too_deep(n));  // a map in the value: one level more
            std::string text;
            if (n.is_date())
                text = printed(n.as_date()->get());
            else if (n.is_time())
                text = printed(n.as_time()->get());
            else
                text = printed(n.as_date_time()->get());
            v = Value::map();
            // Readers recognise a date-time by this single key; the value is its printed text.
            v.push_entry(Value::str("$__toml_private_datetime"), Value::str(std::move(text)));
            break;
        }
        // Any other node type leaves v null, though it still gets a position below.
        default: break;
    }
    v.set_position(position_of(n.source()));
    return v;
}

}  // namespace

Result<Value, ReadError> load_toml(std::string_view text) {
    OMBRELIX_TRY(check_toml_nesting(text));
    try {
        const toml::table root = toml::parse(text);
        // The root table is depth 1; its direct children are converted at depth 2.
        return convert_table(root, 1);
    } catch (const toml::parse_error& e) {
        const auto& b = e.source().begin;
        return err(ReadError(std::string(e.description()), static_cast<std::uint32_t>(b.line),
                             static_cast<std::uint32_t>(b.column)));
    }
}

}  // namespace ombrelix::record
