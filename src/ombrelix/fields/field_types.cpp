/*
 * Builds the two tag registries of the field layer and wraps them as the tagged codecs that
 * records use for members holding a field object or a parser. Reading goes through a registry,
 * which matches the stored type tag to one of the reader functions listed here and yields a
 * DynField or a parser. Writing takes the tag from the value itself and lets the value write its
 * own form inside it. A new field or parser kind needs an entry in these tables, or the registry
 * has no reader for its tag.
 */
#include "ombrelix/fields/field_types.hpp"

#include "ombrelix/fields/actor_any_protocol_field.hpp"
#include "ombrelix/fields/actor_uniswap_v3_field.hpp"
#include "ombrelix/fields/actor_variable.hpp"
#include "ombrelix/fields/actor_variable_parser.hpp"
#include "ombrelix/fields/common_field.hpp"
#include "ombrelix/fields/config_field.hpp"
#include "ombrelix/fields/config_field_parser.hpp"
#include "ombrelix/fields/empty_field_parser.hpp"
#include "ombrelix/fields/global_field.hpp"
#include "ombrelix/fields/global_field_parser.hpp"
#include "ombrelix/fields/uniswap_v3_field.hpp"
#include "ombrelix/fields/whitelist_field_parser.hpp"

namespace ombrelix::fields {
namespace {

// Reads a field kind's own form as a T through record::read_new and wraps it as a DynField; a read
// failure returns early through OMBRELIX_TRY.
template <class T>
Result<DynField, record::ReadError> read_field(record::Reader& r) {
    return DynField::make(OMBRELIX_TRY(record::read_new<T>(r)));
}

// Adapts each parser kind's static read_record to the one signature the table stores, so every
// entry can be a plain function pointer.
template <class P>
Result<std::unique_ptr<FieldParser>, record::ReadError> read_parser(record::Reader& r) {
    return P::read_record(r);
}

}  // namespace

const TypeRegistry<DynField>& field_types() {
    // A function-local static: built on the first call, with initialisation made thread-safe by
    // the language, and reused by every later call.
    static const TypeRegistry<DynField> registry(
        "Field", {
                     {FieldUniswapV3::kTypeTag, &read_field<FieldUniswapV3>},
                     {FieldActorUniswapV3::kTypeTag, &read_field<FieldActorUniswapV3>},
                     {CommonField::kTypeTag, &read_field<CommonField>},
                     {GlobalField::kTypeTag, &read_field<GlobalField>},
                     {ActorAnyProtocolField::kTypeTag, &read_field<ActorAnyProtocolField>},
                     {ActorVariable::kTypeTag, &read_field<ActorVariable>},
                     {ConfigField::kTypeTag, &read_field<ConfigField>},
                 });
    return registry;
}

// Eight parser kinds against seven field kinds: EmptyFieldParser has a parser tag here but no
// field entry in field_types.
const TypeRegistry<std::unique_ptr<FieldParser>>& field_parser_types() {
    static const TypeRegistry<std::unique_ptr<FieldParser>> registry(
        "FieldParser", {
                           {UniswapV3Parser::kTypeTag, &read_parser<UniswapV3Parser>},
                           {ActorUniswapV3Parser::kTypeTag, &read_parser<ActorUniswapV3Parser>},
                           {CommonFieldParser::kTypeTag, &read_parser<CommonFieldParser>},
                           {GlobalFieldParser::kTypeTag, &read_parser<GlobalFieldParser>},
                           {ActorAnyProtocolFieldParser::kTypeTag, &read_parser<ActorAnyProtocolFieldParser>},
                           {ActorVariableParser::kTypeTag, &read_parser<ActorVariableParser>},
                           {ConfigFieldParser::kTypeTag, &read_parser<ConfigFieldParser>},
                           {EmptyFieldParser::kTypeTag, &read_parser<EmptyFieldParser>},
                       });
    return registry;
}

// Reads the tagged form into a DynField, then gives `out` shared ownership of its object; on a
// read failure `out` is left unchanged.
record::Status TaggedField::read(record::Reader& r, std::shared_ptr<const Field>& out) {
    auto field = OMBRELIX_TRY(field_types().read(r));
    out = field.shared();
    return {};
}

// The tag comes from the value's own type_tag, so it matches the write_record that fills the inner
// form; `value` must not be null.
void TaggedField::write(record::Writer& w, const std::shared_ptr<const Field>& value) {
    TypeRegistry<DynField>::write(w, value->type_tag(), [&](record::Writer& out) { value->write_record(out); });
}

// Like TaggedField::read but keeps the unique ownership the registry returns; `out` is replaced
// only on success.
record::Status TaggedParser::read(record::Reader& r, std::unique_ptr<FieldParser>& out) {
    out = OMBRELIX_TRY(field_parser_types().read(r));
    return {};
}

void TaggedParser::write(record::Writer& w, const std::unique_ptr<FieldParser>& value) {
    TypeRegistry<std::unique_ptr<FieldParser>>::write(w, value->type_tag(),
                                                      [&](record::Writer& out) { value->write_record(out); });
}

}  // namespace ombrelix::fields
