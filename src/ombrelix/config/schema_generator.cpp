/*
 * Builds draft-7 JSON schemas as record values. SchemaGenerator hands out references to named
 * definitions and fills each definition once from its body; root_document then puts the root
 * schema and every collected definition into one document. The free functions write schemas in
 * place (texts, integers, lists, maps, optionals, enums, tagged choices). ObjectSchema collects a
 * record's members and required names until build. sorted_schema reorders a finished document for
 * display. A map's children hold keys and values interleaved, so the local helpers find, set and
 * erase entries by index.
 */
#include "ombrelix/config/schema_generator.hpp"

#include <algorithm>
#include <utility>

namespace ombrelix::config {

namespace {

using record::Value;

// Joined with a definition's name to make each reference: the name "Pool" gives
// "#/definitions/Pool".
constexpr std::string_view kDefinitionsPath = "#/definitions/";
// Written as the root's "$schema" value.
constexpr std::string_view kDraft7 = "http://json-schema.org/draft-07/schema#";

// Entries keep the order given, so every generated schema lists its keywords in a fixed order.
Value entry_map(std::initializer_list<std::pair<std::string_view, Value>> entries) {
    Value map = Value::map();
    for (const auto& [key, value] : entries) map.push_entry(Value::str(std::string(key)), value);
    return map;
}

// A linear search that skips non-text keys and returns map_size() when the key is absent; callers
// compare against that value.
std::size_t find_key(const Value& map, std::string_view key) {
    for (std::size_t i = 0; i < map.map_size(); ++i)
        if (map.key(i).is_str() && map.key(i).text() == key) return i;
    return map.map_size();
}

// Key i sits at child 2*i and its value at 2*i+1, so two children go: for i = 1, children 2 and 3
// are removed.
void erase_entry(Value& map, std::size_t i) {
    auto& children = map.children();
    children.erase(children.begin() + static_cast<std::ptrdiff_t>(2 * i),
                   children.begin() + static_cast<std::ptrdiff_t>(2 * i + 2));
}

// A reference never stands beside other keywords: it moves to the end of "allOf".
void move_references(Value& schema) {
    if (schema.is_seq()) {
        for (Value& item : schema.items()) move_references(item);
        return;
    }
    if (!schema.is_map()) return;
    // Nested schemas are rewritten before this map's own "$ref" is looked at, so the rewrite works
    // bottom-up.
    for (std::size_t i = 0; i < schema.map_size(); ++i) move_references(schema.value(i));
    const std::size_t ref = find_key(schema, "$ref");
    // A map whose only key is "$ref" stays as it is. Draft 7 ignores keywords that sit beside
    // "$ref", so any other key forces the move.
    if (ref == schema.map_size() || schema.map_size() == 1) return;
    // The reference is copied out before erasing. {"$ref": X, "description": D} becomes
    // {"description": D, "allOf": [{"$ref": X}]}.
    Value reference = entry_map({{"$ref", schema.value(ref)}});
    erase_entry(schema, ref);
    // Searched after the erase, because the erase shifted the indices.
    const std::size_t all_of = find_key(schema, "allOf");
    if (all_of == schema.map_size())
        schema.push_entry(Value::str("allOf"), Value::seq({std::move(reference)}));
    else
        schema.value(all_of).push(std::move(reference));
}

// True when "type" is absent (any type is possible) or when "type", alone or in a list, names
// "integer" or "number". This decides whether a "minimum" bound may be added.
bool could_be_numeric(const Value& schema) {
    const Value* type = schema.find("type");
    if (type == nullptr) return true;
    const auto numeric = [](const Value& t) { return t.is_str() && (t.text() == "integer" || t.text() == "number"); };
    if (type->is_seq()) return std::any_of(type->items().begin(), type->items().end(), numeric);
    return numeric(*type);
}

// An existing key keeps its position and gets the new value; a new key is appended at the end.
void set_entry(Value& map, std::string_view key, Value value) {
    const std::size_t at = find_key(map, key);
    if (at == map.map_size())
        map.push_entry(Value::str(std::string(key)), std::move(value));
    else
        map.value(at) = std::move(value);
}

// Keys in byte order.
void sort_entries(Value& map) {
    // Entries are copied out, sorted by key text and rebuilt. stable_sort keeps equal keys in
    // their earlier order.
    std::vector<std::pair<Value, Value>> entries;
    for (std::size_t i = 0; i < map.map_size(); ++i) entries.emplace_back(map.key(i), map.value(i));
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.first.text() < b.first.text(); });
    Value sorted = Value::map();
    for (auto& [key, value] : entries) sorted.push_entry(std::move(key), std::move(value));
    map = std::move(sorted);
}

}  // namespace

// An id's name is fixed on its first request, as the first free name among name, name2, name3, ...
// For example, a new id asking for "Pool" when "Pool" and "Pool2" are taken gets "Pool3".
Value SchemaGenerator::referenced(const std::string& id, const std::string& name, const Body& body) {
    auto known = names_by_id_.find(id);
    if (known == names_by_id_.end()) {
        std::string chosen = name;
        for (int suffix = 2; used_names_.contains(chosen); ++suffix) chosen = name + std::to_string(suffix);
        used_names_.insert(chosen);
        known = names_by_id_.emplace(id, std::move(chosen)).first;
    }
    const std::string& definition = known->second;
    // false is stored before the body runs. A recursive request for the same id then finds the
    // definition and returns only a reference instead of running the body again. The body's result
    // replaces the placeholder.
    if (!definitions_.contains(definition)) {
        definitions_.emplace(definition, Value::boolean(false));
        Value schema = body(*this);
        definitions_[definition] = std::move(schema);
    }
    return reference_schema(definition);
}

Value SchemaGenerator::root_document(Value schema, std::string_view title) && {
    Value root = Value::map();
    root.push_entry(Value::str("$schema"), Value::str(std::string(kDraft7)));
    // A schema with its own title keeps it. Its keys follow "$schema" (and the added title) in
    // their own order.
    if (schema.find("title") == nullptr) root.push_entry(Value::str("title"), Value::str(std::string(title)));
    for (std::size_t i = 0; i < schema.map_size(); ++i) root.push_entry(schema.key(i), schema.value(i));
    Value definitions = Value::map();
    // The definitions are moved out, which is why the call is rvalue-only. They appear in byte
    // order of their names, because definitions_ is a std::map.
    for (auto& [name, definition] : definitions_) definitions.push_entry(Value::str(name), std::move(definition));
    root.push_entry(Value::str("definitions"), std::move(definitions));
    // Runs over the whole assembled root, definitions included.
    move_references(root);
    return root;
}

Value reference_schema(std::string_view name) {
    return entry_map({{"$ref", Value::str(std::string(kDefinitionsPath) + std::string(name))}});
}

Value string_schema() { return entry_map({{"type", Value::str("string")}}); }

// "format" only annotates; the bound is "minimum" 0.0.
Value uint8_schema() {
    return entry_map({{"type", Value::str("integer")}, {"format", Value::str("uint8")}, {"minimum", Value::f64(0.0)}});
}

Value uint64_schema() {
    return entry_map({{"type", Value::str("integer")}, {"format", Value::str("uint64")}, {"minimum", Value::f64(0.0)}});
}

Value array_schema(Value items) { return entry_map({{"type", Value::str("array")}, {"items", std::move(items)}}); }

Value map_schema(Value values) {
    return entry_map({{"type", Value::str("object")}, {"additionalProperties", std::move(values)}});
}

Value optional_schema(Value schema) {
    // For a non-map schema the index is never read: the condition below short-circuits on
    // !is_map().
    const std::size_t type = schema.is_map() ? find_key(schema, "type") : 0;
    // Boolean schemas and maps without "type" are wrapped in anyOf with a null schema.
    if (!schema.is_map() || type == schema.map_size())
        return entry_map({{"anyOf", Value::seq({std::move(schema), entry_map({{"type", Value::str("null")}})})}});
    Value& types = schema.value(type);
    // A single type becomes a one-element list, so {"type": "string"} ends as {"type": ["string",
    // "null"]}. A list that already has "null" is left unchanged.
    if (!types.is_seq()) types = Value::seq({types});
    const bool has_null = std::any_of(types.items().begin(), types.items().end(),
                                      [](const Value& t) { return t.is_str() && t.text() == "null"; });
    if (!has_null) types.push(Value::str("null"));
    return schema;
}

Value names_schema(std::initializer_list<std::string_view> names) {
    Value list = Value::seq();
    for (std::string_view name : names) list.push(Value::str(std::string(name)));
    return entry_map({{"type", Value::str("string")}, {"enum", std::move(list)}});
}

ObjectSchema& ObjectSchema::member(std::string_view name, Value schema, const Member& options) {
    // Overwrites any description the schema already carries.
    if (!options.description.empty()) set_entry(schema, "description", Value::str(std::string(options.description)));
    if (options.non_negative) {
        const std::size_t items = find_key(schema, "items");
        // For a list the bound goes on the item schema. array_schema(uint64_schema()) gets
        // "minimum" inside "items", not beside "array".
        Value& bounded = items < schema.map_size() ? schema.value(items) : schema;
        if (could_be_numeric(bounded)) set_entry(bounded, "minimum", Value::f64(0.0));
    }
    // The order of member calls sets both the property order and the order of "required".
    properties_.push_entry(Value::str(std::string(name)), std::move(schema));
    if (options.required) required_.push_back(Value::str(std::string(name)));
    return *this;
}

ObjectSchema& ObjectSchema::closed() {
    additional_ = Value::boolean(false);
    return *this;
}

ObjectSchema& ObjectSchema::merge(const Value& other) {
    // Members are appended after the ones already added.
    if (const Value* properties = other.find("properties"))
        for (std::size_t i = 0; i < properties->map_size(); ++i)
            properties_.push_entry(properties->key(i), properties->value(i));
    if (const Value* required = other.find("required"))
        for (const Value& name : required->items()) required_.push_back(name);
    // Overrides an earlier closed() or merge.
    if (const Value* additional = other.find("additionalProperties")) additional_ = *additional;
    return *this;
}

// The collected members are moved out, so a second build starts from moved-from members.
// "required" is left out when empty, and "additionalProperties" while it is null.
Value ObjectSchema::build() {
    Value schema = entry_map({{"type", Value::str("object")}, {"properties", std::move(properties_)}});
    if (!required_.empty()) schema.push_entry(Value::str("required"), Value::seq(std::move(required_)));
    if (!additional_.is_null()) schema.push_entry(Value::str("additionalProperties"), std::move(additional_));
    return schema;
}

// Each variant is a closed object whose single required key is the variant's key. {"k": ...}
// therefore matches only the variant keyed "k", which satisfies oneOf.
Value tagged_choice_schema(std::vector<TaggedVariant> variants) {
    Value choices = Value::seq();
    for (TaggedVariant& variant : variants) {
        const std::string key(variant.key);
        Value properties = Value::map();
        properties.push_entry(Value::str(key), std::move(variant.schema));
        Value object = entry_map({{"type", Value::str("object")},
                                  {"required", Value::seq({Value::str(key)})},
                                  {"properties", std::move(properties)},
                                  {"additionalProperties", Value::boolean(false)}});
        if (!variant.description.empty())
            object.push_entry(Value::str("description"), Value::str(std::string(variant.description)));
        choices.push(std::move(object));
    }
    return entry_map({{"oneOf", std::move(choices)}});
}

// Works on a copy and recurses through lists and maps. Keys of other maps keep their places.
Value sorted_schema(const Value& schema) {
    Value out = schema;
    if (out.is_seq()) {
        for (Value& item : out.items()) item = sorted_schema(item);
        return out;
    }
    if (!out.is_map()) return out;
    for (std::size_t i = 0; i < out.map_size(); ++i) {
        const std::string_view key = out.key(i).text();
        Value& value = out.value(i);
        // Only the names directly under these keys are reordered; each member's schema is then
        // sorted recursively.
        if ((key == "definitions" || key == "properties") && value.is_map()) {
            sort_entries(value);
            for (std::size_t j = 0; j < value.map_size(); ++j) value.value(j) = sorted_schema(value.value(j));
        } else if (key == "required" && value.is_seq()) {
            std::stable_sort(value.items().begin(), value.items().end(),
                             [](const Value& a, const Value& b) { return a.text() < b.text(); });
        } else {
            value = sorted_schema(value);
        }
    }
    return out;
}

}  // namespace ombrelix::config
