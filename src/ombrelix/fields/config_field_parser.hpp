#pragma once
// The field parser of a protocol described by configuration: one parser per metric list (the protocol's,
// or its actors'), metrics found by symbol, options converted by their declared types. Options are written
// back in parameter order, always by name, joined by "," (token_amount:{token="USDC",position="p1"}).
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ombrelix/core/identifier.hpp"
#include "ombrelix/fields/config_field.hpp"
#include "ombrelix/fields/config_field_parameter_type.hpp"
#include "ombrelix/fields/field_parser.hpp"
#include "ombrelix/fields/whitelist.hpp"
#include "ombrelix/record/record_desc.hpp"

namespace ombrelix::fields {

struct ConfigFieldParserOption {
    ConfigFieldParameterType type = ConfigFieldParameterType::Token;
    core::Identifier name;
    bool positional = false;  // may also be given by its position in the metric's option list

    std::string debug_text() const;
    friend bool operator==(const ConfigFieldParserOption&, const ConfigFieldParserOption&) = default;
};

// The one component kind, TokenWhitelist.
struct ConfigFieldComponent {
    Whitelist whitelist;

    std::string debug_text() const { return "TokenWhitelist(" + whitelist.debug_text() + ")"; }
    friend bool operator==(const ConfigFieldComponent&, const ConfigFieldComponent&) = default;
};

// One metric: its symbol and its options in order; its position in the parser is the field's index.
struct ConfigMetric {
    core::Identifier symbol;
    std::vector<ConfigFieldParserOption> options;
    friend bool operator==(const ConfigMetric&, const ConfigMetric&) = default;
};

class ConfigFieldParser final : public FieldParser {
public:
    static constexpr std::string_view kTypeTag = "ConfigFieldParser";

    ConfigFieldParser(std::vector<ConfigFieldComponent> components, std::vector<ConfigMetric> fields)
        : components_(std::move(components)), fields_(std::move(fields)) {}

    const std::vector<ConfigFieldComponent>& components() const noexcept { return components_; }
    const std::vector<ConfigMetric>& fields() const noexcept { return fields_; }
    // The first component's whitelist, or nullptr for a parser without components.
    const Whitelist* whitelist() const noexcept {
        return components_.empty() ? nullptr : &components_.front().whitelist;
    }

    std::string_view type_tag() const noexcept override { return kTypeTag; }
    // ConfigFieldParser { components: [..], fields: [(Identifier(..), [..]), ..] }.
    std::string debug_text() const override;
    std::unique_ptr<FieldParser> clone() const override { return std::make_unique<ConfigFieldParser>(*this); }
    void write_record(record::Writer& w) const override;
    static Result<std::unique_ptr<FieldParser>, record::ReadError> read_record(record::Reader& r);
    // Conversion failures come back unchanged, without the option context of the built-in parsers.
    Result<DynField, Error> parse(std::string_view metric, const core::ComposedIdentifier& name) const override;
    Result<void, Error> write_metric_text(const Field& field, std::string& out) const override;

private:
    Result<ConfigFieldParameterValue, Error> convert(ConfigFieldParameterType type, std::string_view text) const;
    Result<std::optional<std::string>, Error> value_text(const ConfigFieldParameterValue& value) const;

    std::vector<ConfigFieldComponent> components_;
    std::vector<ConfigMetric> fields_;
};

// Stored forms: an option is the record {type, name, positional}; a component the enumeration
// ConfigFieldComponent with the one newtype variant TokenWhitelist.
const record::RecordDesc& describe(record::Tag<ConfigFieldParserOption>);
record::Status record_read(record::Reader& r, ConfigFieldComponent& out);
void record_write(record::Writer& w, const ConfigFieldComponent& value);

}  // namespace ombrelix::fields
