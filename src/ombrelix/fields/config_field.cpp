/*
 * Implements fields whose metrics come from a protocol configuration. ConfigFieldParser holds a
 * list of metrics, each a symbol with typed options. parse finds the metric by its symbol, binds
 * each option from the name and converts the option's text into a ConfigFieldParameterValue. The
 * resulting ConfigField stores only the metric's position and the converted values, so writing it
 * back as text needs the parser's metric list and whitelist. Token and pair values become
 * whitelist positions when the parser has a whitelist, and validated symbols otherwise.
 */
#include "ombrelix/fields/config_field.hpp"

#include "ombrelix/base/overloaded.hpp"
#include "ombrelix/fields/config_field_parser.hpp"
#include "ombrelix/fields/option_binder.hpp"
#include "ombrelix/record/enum_desc.hpp"
#include "ombrelix/record/record_desc.hpp"

namespace ombrelix::fields {
namespace {

// Hashes the raw address bytes, passed as one text, rather than any written form of the address.
void hash_address(const core::EthAddress& address, FieldHasher& hasher) noexcept {
    const auto& bytes = address.to_address().bytes;
    hasher.write_text(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

const record::RecordDesc& config_field_desc() {
    // Stored form: a record with the two fields index and options, built once on first use.
    static const auto desc = record::RecordBuilder<ConfigField>("ConfigField")
                                 .field("index", &ConfigField::index)
                                 .field("options", &ConfigField::options)
                                 .build();
    return desc;
}

}  // namespace

const record::EnumDesc& describe(record::Tag<ConfigFieldParameterValue>) {
    // The numbers are the alternative positions in ConfigFieldParameterValue. Each newtype name
    // wraps the alternative at that position, and None at position 8 is a unit with no payload. If
    // the variant is reordered while these numbers stay the same, values would be stored under the
    // wrong names.
    static const auto desc = record::EnumBuilder<ConfigFieldParameterValue>("ConfigFieldParameterValue")
                                 .newtype<0>("Token")
                                 .newtype<1>("TokenId")
                                 .newtype<2>("TokenPair")
                                 .newtype<3>("TokenIdPair")
                                 .newtype<4>("Identifier")
                                 .newtype<5>("IdentifierOrAddress")
                                 .newtype<6>("Address")
                                 .newtype<7>("String")
                                 .unit<8>("None")
                                 .build();
    return desc;
}

record::Status record_read(record::Reader& r, ConfigField& out) {
    return record::read_record(r, config_field_desc(), &out);
}
void record_write(record::Writer& w, const ConfigField& value) { record::write_record(w, config_field_desc(), &value); }

std::string debug_text(const ConfigFieldParameterValue& value) {
    // NoValue has no text of its own, and every other alternative supplies its own debug_text.
    std::string inner = std::visit(Overloaded{
                                       [](const NoValue&) { return std::string(); },
                                       [](const auto& v) { return v.debug_text(); },
                                   },
                                   value);
    // The name is looked up by alternative position. The empty value prints as its name alone, and
    // any other value prints as Name(inner).
    std::string out(kConfigFieldParameterValueNames[value.index()]);
    if (!std::holds_alternative<NoValue>(value)) out += "(" + inner + ")";
    return out;
}

void hash_into(const ConfigFieldParameterValue& value, FieldHasher& hasher) noexcept {
    // The alternative's position is hashed first. That way equal payloads of different kinds, such
    // as an Identifier and a String with the same text, give different hashes.
    hasher.write_u64(value.index());
    std::visit(Overloaded{
                   [&](const core::TokenSymbol& v) { hasher.write_text(v.text()); },
                   [&](const WhitelistIndex& v) { v.hash_into(hasher); },
                   [&](const core::TokenSymbolPair& v) {
                       hasher.write_text(v.base().text());
                       hasher.write_text(v.quote().text());
                   },
                   [&](const TokenIdPair& v) { v.hash_into(hasher); },
                   [&](const core::Identifier& v) { hasher.write_text(v.text()); },
                   [&](const core::IdentifierOrAddr& v) {
                       if (const auto* address = v.address()) {
                           // A tag of 0 or 1 separates the address form from the identifier form
                           // before the payload is hashed.
                           hasher.write_u64(0);
                           hash_address(*address, hasher);
                       } else {
                           hasher.write_u64(1);
                           // The value holds no address, so it is read as its identifier form.
                           hasher.write_text(v.identifier()->text());
                       }
                   },
                   [&](const core::EthAddress& v) { hash_address(v, hasher); },
                   [&](const core::SharedStr& v) { hasher.write_text(v.view()); },
                   [](const NoValue&) {},
               },
               value);
}

void ConfigField::hash_into(FieldHasher& hasher) const noexcept {
    // The metric position and the option count are hashed before the options, so option lists of
    // different lengths cannot run together in the hash.
    hasher.write_u64(index);
    hasher.write_u64(options.size());
    for (const auto& option : options) fields::hash_into(option, hasher);
}

std::string ConfigField::debug_text() const {
    std::string out = "ConfigField { index: " + std::to_string(index) + ", options: [";
    for (std::size_t i = 0; i < options.size(); ++i) {
        if (i != 0) out += ", ";
        out += fields::debug_text(options[i]);
    }
    return out + "] }";
}

std::string ConfigFieldParserOption::debug_text() const {
    return "ConfigFieldParserOption { type: " + std::string(debug_name_of(type)) + ", name: " + name.debug_text() +
           ", positional: " + (positional ? "true" : "false") + " }";
}

std::string ConfigFieldParser::debug_text() const {
    std::string out = "ConfigFieldParser { components: [";
    for (std::size_t i = 0; i < components_.size(); ++i) {
        if (i != 0) out += ", ";
        out += components_[i].debug_text();
    }
    out += "], fields: [";
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (i != 0) out += ", ";
        // Each metric prints as (symbol, [options]).
        out += '(';
        out += fields_[i].symbol.debug_text();
        out += ", [";
        for (std::size_t j = 0; j < fields_[i].options.size(); ++j) {
            if (j != 0) out += ", ";
            out += fields_[i].options[j].debug_text();
        }
        out += "])";
    }
    return out + "] }";
}

Result<ConfigFieldParameterValue, Error> ConfigFieldParser::convert(ConfigFieldParameterType type,
                                                                    std::string_view text) const {
    using T = ConfigFieldParameterType;
    // With a whitelist, tokens and pairs become positions in it and fail if they are not listed.
    // Without a whitelist, they are kept as validated symbols.
    const Whitelist* list = whitelist();
    const auto fail = [](const auto& error) { return Err(Error(error.text())); };
    // Optional types convert exactly like their plain forms. Optionality only matters when the
    // option is absent, and parse handles that case.
    switch (type) {
        case T::Token:
        case T::OptionalToken: {
            if (list != nullptr) {
                auto index = list->index_of(text);
                if (!index.ok()) return fail(index.error());
                return ConfigFieldParameterValue(*index);
            }
            auto symbol = core::TokenSymbol::create(text);
            if (!symbol.ok()) return fail(symbol.error());
            return ConfigFieldParameterValue(std::move(*symbol));
        }
        case T::TokenPair:
        case T::OptionalTokenPair: {
            if (list != nullptr) {
                auto pair = list->pair_of(text);
                if (!pair.ok()) return fail(pair.error());
                return ConfigFieldParameterValue(*pair);
            }
            auto pair = core::TokenSymbolPair::parse(text);
            if (!pair.ok()) return fail(pair.error());
            return ConfigFieldParameterValue(std::move(*pair));
        }
        case T::Identifier:
        case T::OptionalIdentifier: {
            auto id = core::Identifier::create(text);
            if (!id.ok()) return fail(id.error());
            return ConfigFieldParameterValue(std::move(*id));
        }
        case T::IdentifierOrAddress:
        case T::OptionalIdentifierOrAddress: {
            auto key = core::IdentifierOrAddr::create(text);
            if (!key.ok()) return fail(key.error());
            return ConfigFieldParameterValue(std::move(*key));
        }
        case T::Address:
        case T::OptionalAddress: {
            auto address = core::EthAddress::create(text);
            if (!address.ok()) return fail(address.error());
            return ConfigFieldParameterValue(std::move(*address));
        }
        case T::String:
        // Any text at all is accepted as a string value.
        case T::OptionalString: return ConfigFieldParameterValue(core::SharedStr(text));
    }
    // Reached only for a type value outside the named enumerators, and it yields the empty value.
    return ConfigFieldParameterValue(NoValue{});
}

Result<DynField, Error> ConfigFieldParser::parse(std::string_view metric, const core::ComposedIdentifier& name) const {
    std::size_t index = 0;
    while (index < fields_.size() && fields_[index].symbol.text() != metric) ++index;
    if (index == fields_.size()) return err(Error("Invalid field " + std::string(metric)));

    OptionBinder binder(name);
    ConfigField field{index, {}};
    const auto& options = fields_[index].options;
    field.options.reserve(options.size());
    for (std::size_t i = 0; i < options.size(); ++i) {
        const auto& option = options[i];
        // An option marked positional can also be found at position i among the name's options,
        // while every other option is found only by name. A successful result holding no text
        // means the option was not given.
        auto text = binder.take(option.name.text(), option.positional ? std::optional<std::size_t>(i) : std::nullopt);
        if (!text.ok()) return err(text.error().to_error());
        // Example: a missing Option<Token> stores NoValue, while a missing required Token fails
        // with an error that names the option and its position i.
        if (!*text) {
            if (!is_optional(option.type)) {
                return err(ParameterBindingError(
                               ParameterBindingError::MissingNamedPosParameter{std::string(option.name.text()), i})
                               .to_error());
            }
            // One value is kept for every configured option, so each value's position matches the
            // metric's option list when the field is written back.
            field.options.emplace_back(NoValue{});
            continue;
        }
        field.options.push_back(OMBRELIX_TRY(convert(option.type, **text)));
    }
    // Checked after every declared option has been taken, so options the metric does not declare
    // surface here as binding errors.
    auto bound = binder.finish();
    if (!bound.ok()) return err(bound.error().to_error());
    return DynField::make(std::move(field));
}

Result<std::optional<std::string>, Error> ConfigFieldParser::value_text(const ConfigFieldParameterValue& value) const {
    using Text = std::optional<std::string>;
    const Whitelist* list = whitelist();
    // Without a whitelist a position cannot be turned into a symbol, so the value is left out of
    // the text.
    if (const auto* id = std::get_if<WhitelistIndex>(&value)) {
        if (list == nullptr) return Text{};
        return Text(std::string(OMBRELIX_TRY(list->symbol_at(*id)).text()));
    }
    if (const auto* pair = std::get_if<TokenIdPair>(&value)) {
        if (list == nullptr) return Text{};
        const auto base = OMBRELIX_TRY(list->symbol_at(pair->base));
        const auto quote = OMBRELIX_TRY(list->symbol_at(pair->quote));
        // Example: the positions of WETH and USDC give "WETH/USDC".
        return Text(std::string(base.text()) + "/" + std::string(quote.text()));
    }
    // The remaining alternatives print their own text. The two index cases in the visitor were
    // already handled above and only keep the visit complete.
    return std::visit(Overloaded{
                          [](const NoValue&) { return Text{}; },
                          [](const core::TokenSymbolPair& v) { return Text(v.text()); },
                          [](const core::SharedStr& v) { return Text(std::string(v.view())); },
                          [](const WhitelistIndex&) { return Text{}; },
                          [](const TokenIdPair&) { return Text{}; },
                          [](const auto& v) { return Text(std::string(v.text())); },
                      },
                      value);
}

Result<void, Error> ConfigFieldParser::write_metric_text(const Field& field, std::string& out) const {
    const auto* config = field.as<ConfigField>();
    if (config == nullptr) return err(Error("Parser swapped during runtime: expected ConfigField"));
    // A field built under a different configuration can hold a position past the end of this list.
    if (config->index >= fields_.size()) {
        return err(Error("Metric position " + std::to_string(config->index) + " is outside the " +
                         std::to_string(fields_.size()) + " metrics of this protocol"));
    }
    const auto& metric = fields_[config->index];
    out += metric.symbol.text();
    // A field whose values are all empty is written as the bare symbol, with no braces.
    const bool any_value = std::any_of(config->options.begin(), config->options.end(),
                                       [](const auto& v) { return !std::holds_alternative<NoValue>(v); });
    if (!any_value) return {};
    out += ":{";
    bool first = true;
    // The loop is bounded by both lists, so values beyond the metric's declared options are never
    // indexed. Values without text are skipped; for example, fees_collected with only a position
    // writes fees_collected:{position="p1"}.
    for (std::size_t i = 0; i < config->options.size() && i < metric.options.size(); ++i) {
        const auto text = OMBRELIX_TRY(value_text(config->options[i]));
        if (!text) continue;
        if (!first) out += ',';
        first = false;
        out += metric.options[i].name.text();
        out += "=\"";
        out += *text;
        out += '"';
    }
    out += '}';
    return {};
}

}  // namespace ombrelix::fields
