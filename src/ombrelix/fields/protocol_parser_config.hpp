#pragma once
// Protocol parser configurations: the JSON or YAML description of a protocol whose metrics are not built
// into the system (their symbols, the parameters each takes, the components such as a token whitelist),
// from which the two configuration-described field parsers are built.
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/core/identifier.hpp"
#include "ombrelix/core/identifier_or_addr.hpp"
#include "ombrelix/fields/config_field_parameter_type.hpp"
#include "ombrelix/fields/config_field_parser.hpp"
#include "ombrelix/record/record_desc.hpp"
#include "ombrelix/record/value.hpp"

namespace ombrelix::fields {

struct ProtocolParserFieldParameterConfig {
    core::Identifier name;
    ConfigFieldParameterType type = ConfigFieldParameterType::Token;
    bool optional_name = false;  // may also be given by position
};

struct ProtocolParserFieldConfig {
    std::optional<std::string> name;  // documentation only
    std::optional<std::string> doc;   // documentation only
    core::Identifier symbol;
    std::vector<ProtocolParserFieldParameterConfig> parameters;
};

struct ProtocolParserConfigUnchecked {
    std::string name;  // labels the configuration
    std::optional<core::IdentifierOrAddr> singleton;
    std::vector<ConfigFieldComponentType> components;
    std::vector<ProtocolParserFieldConfig> protocol_metrics;
    std::vector<ProtocolParserFieldConfig> actor_metrics;
};

// A metric symbol given twice in one list.
struct DuplicatedMetricSymbol {
    std::string symbol;
    std::string text() const { return "Encounter metric symbol `" + symbol + "` multiple times, should be unique"; }
};

// A configuration whose metric symbols are unique within each list. Readers of JSON and YAML texts
// (record::from_json / from_yaml) check it and report a repeat as their reading error.
class ProtocolParserConfig {
public:
    ProtocolParserConfig() = default;  // what readers fill in
    static Result<ProtocolParserConfig, DuplicatedMetricSymbol> check(ProtocolParserConfigUnchecked config);

    const ProtocolParserConfigUnchecked& content() const noexcept { return content_; }

private:
    explicit ProtocolParserConfig(ProtocolParserConfigUnchecked content) : content_(std::move(content)) {}
    ProtocolParserConfigUnchecked content_;
};

// The parsers of a configured protocol: (over protocol_metrics, over actor_metrics). The component values
// are paired with the configuration's components by position; a "Whitelist<Token>" value must be a JSON
// array of token symbols, else "Expected Token array" with the reader's failure as its cause.
Result<std::pair<ConfigFieldParser, ConfigFieldParser>, Error> build_config_parsers(
    const ProtocolParserConfig& config, std::span<const record::Value> components);

// The whitelist of a configured component, from its JSON value.
Result<Whitelist, Error> whitelist_from_config_value(const record::Value& value);

// The built-in configurations "UniswapV3" and "CompoundV2", read once from their YAML texts.
const ProtocolParserConfig& uniswap_v3_metric_config();
const ProtocolParserConfig& compound_v2_metric_config();

const record::RecordDesc& describe(record::Tag<ProtocolParserFieldParameterConfig>);
const record::RecordDesc& describe(record::Tag<ProtocolParserFieldConfig>);
const record::RecordDesc& describe(record::Tag<ProtocolParserConfigUnchecked>);
record::Status record_read(record::Reader& r, ProtocolParserConfig& out);
void record_write(record::Writer& w, const ProtocolParserConfig& value);

}  // namespace ombrelix::fields
