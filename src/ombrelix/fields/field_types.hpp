#pragma once
// The two open families of the field layer, read and written through their registries of type tags: field
// objects ("dyn Field") and field parsers ("dyn FieldParser"). A member is the one-entry map
// {type tag: the kind's own form}.
#include <memory>

#include "ombrelix/fields/field.hpp"
#include "ombrelix/fields/field_parser.hpp"
#include "ombrelix/fields/type_registry.hpp"

namespace ombrelix::fields {

// ActorAnyProtocolField, ActorVariable, CommonField, ConfigField, FieldActorUniswapV3, FieldUniswapV3,
// GlobalField.
const TypeRegistry<DynField>& field_types();
// ActorAnyProtocolFieldParser, ActorUniswapV3Parser, ActorVariableParser, CommonFieldParser,
// ConfigFieldParser, EmptyFieldParser, GlobalFieldParser, UniswapV3Parser.
const TypeRegistry<std::unique_ptr<FieldParser>>& field_parser_types();

// Codecs of the tagged forms, for the members of records that hold a field object or a parser.
struct TaggedField {
    static record::Status read(record::Reader& r, std::shared_ptr<const Field>& out);
    static void write(record::Writer& w, const std::shared_ptr<const Field>& value);
};
struct TaggedParser {
    static record::Status read(record::Reader& r, std::unique_ptr<FieldParser>& out);
    static void write(record::Writer& w, const std::unique_ptr<FieldParser>& value);
};

}  // namespace ombrelix::fields
