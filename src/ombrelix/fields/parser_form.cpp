// The stored forms of the field parsers (the records inside their type-tag envelopes).
#include <map>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "ombrelix/fields/actor_variable_parser.hpp"
#include "ombrelix/fields/config_field_parser.hpp"
#include "ombrelix/fields/empty_field_parser.hpp"
#include "ombrelix/fields/global_field_parser.hpp"
#include "ombrelix/fields/whitelist_field_parser.hpp"
#include "ombrelix/record/enum_desc.hpp"
#include "ombrelix/record/record_desc.hpp"

namespace ombrelix::fields {
namespace {

using ParserResult = Result<std::unique_ptr<FieldParser>, record::ReadError>;

// The parsers that hold only a whitelist: the record {whitelist} named after the parser.
template <class F>
struct WhitelistParserForm {
    // This is the only member, so every whitelist parser is stored as a record holding just
    // "whitelist".
    Whitelist whitelist;
};
template <class F>
const record::RecordDesc& describe(record::Tag<WhitelistParserForm<F>>) {
    // The record name comes from F::kParserTag, so each instantiation builds its own description
    // once, as a function-local static on first use. The four whitelist parsers share this form
    // and differ only in the record name.
    static const auto desc = record::RecordBuilder<WhitelistParserForm<F>>(std::string(F::kParserTag))
                                 .field("whitelist", &WhitelistParserForm<F>::whitelist)
                                 .build();
    return desc;
}

// GlobalFieldParser: a record without members.
struct NoMembers {};
const record::RecordDesc& describe(record::Tag<NoMembers>) {
    // A record with no fields. The parser holds no state, and the empty form exists only so the
    // stored shape is still a named record.
    static const auto desc = record::RecordBuilder<NoMembers>("GlobalFieldParser").build();
    return desc;
}

// ActorVariableParser: {variables: {actor: [names]}}.
struct ActorVariableParserForm {
    // ActorVariableParser's own Variables are converted into this ordered map of vectors when
    // writing, and back when reading.
    std::map<core::Identifier, std::vector<core::Identifier>> variables;
};
const record::RecordDesc& describe(record::Tag<ActorVariableParserForm>) {
    static const auto desc = record::RecordBuilder<ActorVariableParserForm>("ActorVariableParser")
                                 .field("variables", &ActorVariableParserForm::variables)
                                 .build();
    return desc;
}

// ConfigFieldParser: {components, fields}; "fields" is left out when empty and reads as empty when missing
// (from a map or a one-element sequence), hence one form for writing and one for reading.
using ConfigMetricPair = std::pair<core::Identifier, std::vector<ConfigFieldParserOption>>;
struct ConfigParserWriteForm {
    std::vector<ConfigFieldComponent> components;
    // With skip_if_absent, a nullopt value leaves the "fields" key out of the written record
    // entirely.
    std::optional<std::vector<ConfigMetricPair>> fields;
};
const record::RecordDesc& describe(record::Tag<ConfigParserWriteForm>) {
    static const auto desc = record::RecordBuilder<ConfigParserWriteForm>("ConfigFieldParser")
                                 .field("components", &ConfigParserWriteForm::components)
                                 .field("fields", &ConfigParserWriteForm::fields, record::skip_if_absent)
                                 .build();
    return desc;
}
struct ConfigParserReadForm {
    std::vector<ConfigFieldComponent> components;
    // With defaulted, a missing "fields" key reads as an empty vector. The write form's nullopt is
    // therefore read back as no metrics.
    std::vector<ConfigMetricPair> fields;
};
const record::RecordDesc& describe(record::Tag<ConfigParserReadForm>) {
    static const auto desc = record::RecordBuilder<ConfigParserReadForm>("ConfigFieldParser")
                                 .field("components", &ConfigParserReadForm::components)
                                 .field("fields", &ConfigParserReadForm::fields, record::defaulted)
                                 .build();
    return desc;
}

// A variant with one alternative, so a component is stored as an enum whose single newtype variant
// wraps the whitelist. A new component kind needs both an alternative here and a matching newtype
// entry in describe.
struct ComponentForm : std::variant<Whitelist> {
    using variant::variant;
};
const record::EnumDesc& describe(record::Tag<ComponentForm>) {
    // newtype<0> binds variant index 0 (the Whitelist) to the tag "TokenWhitelist".
    static const auto desc =
        record::EnumBuilder<ComponentForm>("ConfigFieldComponent").newtype<0>("TokenWhitelist").build();
    return desc;
}

}  // namespace

template <class F>
void WhitelistFieldParser<F>::write_record(record::Writer& w) const {
    record::Codec<WhitelistParserForm<F>>::write(w, WhitelistParserForm<F>{whitelist_});
}
template <class F>
ParserResult WhitelistFieldParser<F>::read_record(record::Reader& r) {
    WhitelistParserForm<F> form;
    // OMBRELIX_TRY returns the read failure at once, so a parser is never built from a partly read
    // form.
    OMBRELIX_TRY(record::Codec<WhitelistParserForm<F>>::read(r, form));
    return std::unique_ptr<FieldParser>(std::make_unique<WhitelistFieldParser>(std::move(form.whitelist)));
}

// The member templates are defined in this source file, so each field type in use needs an
// explicit instantiation here. Using WhitelistFieldParser with any other F leaves these members
// undefined at link time.
template class WhitelistFieldParser<FieldUniswapV3>;
template class WhitelistFieldParser<FieldActorUniswapV3>;
template class WhitelistFieldParser<CommonField>;
template class WhitelistFieldParser<ActorAnyProtocolField>;

void GlobalFieldParser::write_record(record::Writer& w) const { record::Codec<NoMembers>::write(w, NoMembers{}); }
ParserResult GlobalFieldParser::read_record(record::Reader& r) {
    NoMembers form;
    OMBRELIX_TRY(record::Codec<NoMembers>::read(r, form));
    return std::unique_ptr<FieldParser>(std::make_unique<GlobalFieldParser>());
}

// Unlike the other parsers, EmptyFieldParser is stored as a bare null rather than a record, and
// reading it goes through record::read_unit.
void EmptyFieldParser::write_record(record::Writer& w) const { w.null(); }
ParserResult EmptyFieldParser::read_record(record::Reader& r) {
    OMBRELIX_TRY(record::read_unit(r, "unit struct EmptyFieldParser"));
    return std::unique_ptr<FieldParser>(std::make_unique<EmptyFieldParser>());
}

void ActorVariableParser::write_record(record::Writer& w) const {
    ActorVariableParserForm form;
    // operator[] creates the entry for each actor, so an actor with no names is still written,
    // with an empty list. Names are copied in the iteration order of variables_.
    for (const auto& [actor, names] : variables_) form.variables[actor].assign(names.begin(), names.end());
    record::Codec<ActorVariableParserForm>::write(w, form);
}
ParserResult ActorVariableParser::read_record(record::Reader& r) {
    ActorVariableParserForm form;
    OMBRELIX_TRY(record::Codec<ActorVariableParserForm>::read(r, form));
    Variables variables;
    // operator[] again creates every actor read, even one whose list is empty, so such actors
    // survive a round trip.
    for (auto& [actor, names] : form.variables) variables[actor].insert(names.begin(), names.end());
    return std::unique_ptr<FieldParser>(std::make_unique<ActorVariableParser>(std::move(variables)));
}

void ConfigFieldParser::write_record(record::Writer& w) const {
    // fields starts as nullopt and is filled only when fields_ is non-empty. An empty metric list
    // is thus written without the key, and the read form turns the missing key back into an empty
    // list.
    ConfigParserWriteForm form{components_, std::nullopt};
    if (!fields_.empty()) {
        form.fields.emplace();
        for (const auto& metric : fields_) form.fields->emplace_back(metric.symbol, metric.options);
    }
    record::Codec<ConfigParserWriteForm>::write(w, form);
}
ParserResult ConfigFieldParser::read_record(record::Reader& r) {
    ConfigParserReadForm form;
    OMBRELIX_TRY(record::Codec<ConfigParserReadForm>::read(r, form));
    std::vector<ConfigMetric> fields;
    fields.reserve(form.fields.size());
    // Each stored (symbol, options) pair becomes a ConfigMetric, in the order the pairs were
    // stored.
    for (auto& [symbol, options] : form.fields) fields.push_back({std::move(symbol), std::move(options)});
    return std::unique_ptr<FieldParser>(
        std::make_unique<ConfigFieldParser>(std::move(form.components), std::move(fields)));
}

const record::RecordDesc& describe(record::Tag<ConfigFieldParserOption>) {
    static const auto desc = record::RecordBuilder<ConfigFieldParserOption>("ConfigFieldParserOption")
                                 .field("type", &ConfigFieldParserOption::type)
                                 .field("name", &ConfigFieldParserOption::name)
                                 .field("positional", &ConfigFieldParserOption::positional)
                                 .build();
    return desc;
}

// ComponentForm has a single alternative, so after a successful read std::get<0> always finds the
// Whitelist.
record::Status record_read(record::Reader& r, ConfigFieldComponent& out) {
    ComponentForm form;
    OMBRELIX_TRY(record::Codec<ComponentForm>::read(r, form));
    out.whitelist = std::move(std::get<0>(form));
    return {};
}
void record_write(record::Writer& w, const ConfigFieldComponent& value) {
    record::Codec<ComponentForm>::write(w, ComponentForm(value.whitelist));
}

// Built once from kConfigFieldParameterTypeNames: the name at index i maps to the enumerator whose
// value is i. The name table must therefore list the names in the enumerators' numeric order.
const record::EnumDesc& describe(record::Tag<ConfigFieldParameterType>) {
    static const auto desc = [] {
        record::EnumBuilder<ConfigFieldParameterType> builder("ConfigFieldParameterType");
        for (std::size_t i = 0; i < kConfigFieldParameterTypeNames.size(); ++i) {
            builder.unit(std::string(kConfigFieldParameterTypeNames[i]), static_cast<ConfigFieldParameterType>(i));
        }
        return builder.build();
    }();
    return desc;
}

// A single unit variant: the component type enum currently has only TokenWhitelist.
const record::EnumDesc& describe(record::Tag<ConfigFieldComponentType>) {
    static const auto desc =
        record::EnumBuilder<ConfigFieldComponentType>("ConfigFieldComponentType")
            .unit(std::string(kTokenWhitelistComponentName), ConfigFieldComponentType::TokenWhitelist)
            .build();
    return desc;
}

}  // namespace ombrelix::fields
