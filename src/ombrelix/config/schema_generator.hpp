#pragma once
// The JSON-schema (draft 7) generator of configuration records. A named type gets one definition under
// "definitions" and is used everywhere through {"$ref": "#/definitions/<name>"}; lists, optionals, maps,
// integers and texts are written in place. Two types of one name are told apart by their ids: the later
// one is named with the first free suffix 2, 3, ... A definition holds false while its body runs, so a
// type that refers to itself gets a reference. One generator makes one document.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "ombrelix/record/value.hpp"

namespace ombrelix::config {

class SchemaGenerator {
public:
    using Body = std::function<record::Value(SchemaGenerator&)>;

    // The reference to the definition of the type `id` (named `name` when the name is free), its body run
    // on the first request only.
    record::Value referenced(const std::string& id, const std::string& name, const Body& body);

    // The root document: `schema` with "$schema", "title" (when it has none), every definition, and each
    // reference that stands beside other keywords moved into "allOf". The generator is used up.
    record::Value root_document(record::Value schema, std::string_view title) &&;

    const std::map<std::string, record::Value>& definitions() const { return definitions_; }

private:
    std::map<std::string, record::Value> definitions_;  // by name, in byte order
    std::map<std::string, std::string, std::less<>> names_by_id_;
    std::set<std::string, std::less<>> used_names_;
};

// In-place schemas.
record::Value reference_schema(std::string_view name);
record::Value string_schema();
record::Value uint8_schema();
record::Value uint64_schema();
record::Value array_schema(record::Value items);
record::Value map_schema(record::Value values);
// The null type added: to "type" when the schema has one, else {"anyOf": [schema, {"type": "null"}]}.
record::Value optional_schema(record::Value schema);
// {"type": "string", "enum": [names]}.
record::Value names_schema(std::initializer_list<std::string_view> names);

// A record's schema: {"type": "object", "properties": ..., "required": ...}, closed records with
// "additionalProperties": false.
class ObjectSchema {
public:
    struct Member {
        std::string_view description;  // none when empty
        bool required = true;
        bool non_negative = false;  // "minimum": 0.0 where the schema could be numeric (on list items for lists)
    };

    ObjectSchema& member(std::string_view name, record::Value schema, const Member& options);
    ObjectSchema& closed();
    // Unites another record's members (and takes its "additionalProperties" when it has one).
    ObjectSchema& merge(const record::Value& other);
    record::Value build();

private:
    record::Value properties_ = record::Value::map();
    std::vector<record::Value> required_;
    record::Value additional_;  // null: none
};

// An externally tagged choice: {"oneOf": [{"type": "object", "required": [key], "properties": {key: schema},
// "additionalProperties": false, "description": ...}, ...]}.
struct TaggedVariant {
    std::string_view key;
    record::Value schema;
    std::string_view description;  // none when empty
};
record::Value tagged_choice_schema(std::vector<TaggedVariant> variants);

// The entries of every "definitions" and "properties" map and the names of every "required" list in byte
// order; other keys keep their places. For documents shown to people.
record::Value sorted_schema(const record::Value& schema);

}  // namespace ombrelix::config
