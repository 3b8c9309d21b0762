/*
 * Reads and writes protocol parser configurations as records, checks that metric symbols are
 * unique within each list, and builds the two ConfigFieldParsers from a checked configuration and
 * its component values. Reading goes through the unchecked form and then `check`, so every
 * configuration obtained by record reading has passed the uniqueness test. Writing emits the
 * stored unchecked content as it is. The two built-in YAML configurations are parsed lazily on
 * first use, and their success is asserted with OMBRELIX_CHECK.
 */
#include "ombrelix/fields/protocol_parser_config.hpp"

#include <set>
#include <string_view>

#include "ombrelix/fields/builtin_protocol_configs.hpp"
#include "ombrelix/record/record.hpp"
#include "ombrelix/record/yaml.hpp"

namespace ombrelix::fields {
namespace {

// A list key whose value may be left empty in YAML (null): an empty list.
template <class T>
struct ListOrNull {
    // A null value leaves `out` untouched and succeeds; when `out` is freshly defaulted, that
    // means an empty list. Any other value is read as an ordinary list.
    static record::Status read(record::Reader& r, std::vector<T>& out) {
        if (OMBRELIX_TRY(r.next_is_null())) return {};
        return record::Codec<std::vector<T>>::read(r, out);
    }
    // Writing always produces a list, so a null that was read comes back as an empty list, not as
    // null.
    static void write(record::Writer& w, const std::vector<T>& v) { record::Codec<std::vector<T>>::write(w, v); }
};

// Returns the first symbol met a second time, in list order; symbols [a, b, a] give "a". The views
// point into `metrics` only while the loop runs, and only a copied string is returned.
std::optional<std::string> first_repeat(const std::vector<ProtocolParserFieldConfig>& metrics) {
    std::set<std::string_view> seen;
    for (const auto& metric : metrics) {
        if (!seen.insert(metric.symbol.text()).second) return std::string(metric.symbol.text());
    }
    return std::nullopt;
}

// A built-in text that does not read is a defect of the program, not of its input.
ProtocolParserConfig load_builtin(std::string_view yaml, const char* failure) {
    auto config = record::from_yaml<ProtocolParserConfig>(yaml);
    OMBRELIX_CHECK(config.ok(), failure);
    return std::move(*config);
}

std::vector<ConfigMetric> metrics_of(const std::vector<ProtocolParserFieldConfig>& list) {
    std::vector<ConfigMetric> metrics;
    metrics.reserve(list.size());
    for (const auto& metric : list) {
        ConfigMetric m{metric.symbol, {}};
        // optional_name becomes the option's "positional" flag, meaning the parameter may also be
        // given by position.
        for (const auto& p : metric.parameters) m.options.push_back({p.type, p.name, p.optional_name});
        metrics.push_back(std::move(m));
    }
    return metrics;
}

}  // namespace

// protocol_metrics is checked first, so when both lists repeat a symbol only the protocol list's
// repeat is reported. Each list gets its own set, so one symbol may appear once in each list.
Result<ProtocolParserConfig, DuplicatedMetricSymbol> ProtocolParserConfig::check(ProtocolParserConfigUnchecked config) {
    if (auto repeat = first_repeat(config.protocol_metrics)) return err(DuplicatedMetricSymbol{std::move(*repeat)});
    if (auto repeat = first_repeat(config.actor_metrics)) return err(DuplicatedMetricSymbol{std::move(*repeat)});
    return ProtocolParserConfig(std::move(config));
}

Result<Whitelist, Error> whitelist_from_config_value(const record::Value& value) {
    auto symbols = record::from_value<std::vector<core::TokenSymbol>>(value, record::ValueFlavor::json_value());
    // The reader's failure message becomes the single cause under "Expected Token array".
    if (!symbols.ok()) return err(Error("Expected Token array", std::vector<std::string>{symbols.error().message}));
    return Whitelist::from_symbols(*symbols);
}

Result<std::pair<ConfigFieldParser, ConfigFieldParser>, Error> build_config_parsers(
    const ProtocolParserConfig& config, std::span<const record::Value> components) {
    const auto& content = config.content();
    std::vector<ConfigFieldComponent> built;
    // Configuration components and values are paired by index, and the loop stops at the shorter
    // list. With two declared components and one value, one whitelist is built and no error is
    // raised. Every value is read as a whitelist, whatever its declared component type.
    for (std::size_t i = 0; i < content.components.size() && i < components.size(); ++i) {
        // OMBRELIX_TRY stops at the first value that is not a token array and returns its error.
        built.push_back({OMBRELIX_TRY(whitelist_from_config_value(components[i]))});
    }
    // Both parsers receive the same built components and differ only in which metric list they
    // describe.
    return std::pair{ConfigFieldParser(built, metrics_of(content.protocol_metrics)),
                     ConfigFieldParser(built, metrics_of(content.actor_metrics))};
}

const ProtocolParserConfig& uniswap_v3_metric_config() {
    // A function-local static, so the YAML is parsed on the first call only, and initialization is
    // thread-safe under C++11 rules.
    static const ProtocolParserConfig config =
        load_builtin(uniswap_v3_metric_config_yaml(), "Failed to parse uniswap_v3 metric name config");
    return config;
}

const ProtocolParserConfig& compound_v2_metric_config() {
    static const ProtocolParserConfig config =
        load_builtin(compound_v2_metric_config_yaml(), "Failed to parse compound_v2 metric name config");
    return config;
}

const record::RecordDesc& describe(record::Tag<ProtocolParserFieldParameterConfig>) {
    using C = ProtocolParserFieldParameterConfig;
    static const auto desc = record::RecordBuilder<C>("ProtocolParserFieldParameterConfig")
                                 .field("name", &C::name)
                                 .field("type", &C::type)
                                 .field("optional_name", &C::optional_name, record::defaulted)
                                 .build();
    return desc;
}

const record::RecordDesc& describe(record::Tag<ProtocolParserFieldConfig>) {
    using C = ProtocolParserFieldConfig;
    static const auto desc = record::RecordBuilder<C>("ProtocolParserFieldConfig")
                                 .field("name", &C::name)
                                 .field("doc", &C::doc)
                                 .field("symbol", &C::symbol)
                                 .field("parameters", &C::parameters, record::defaulted,
                                        record::with<ListOrNull<ProtocolParserFieldParameterConfig>>)
                                 .build();
    return desc;
}

const record::RecordDesc& describe(record::Tag<ProtocolParserConfigUnchecked>) {
    using C = ProtocolParserConfigUnchecked;
    using Metrics = ListOrNull<ProtocolParserFieldConfig>;
    static const auto desc =
        record::RecordBuilder<C>("ProtocolParserConfigUnchecked")
            .field("name", &C::name)
            .field("singleton", &C::singleton)
            .field("components", &C::components, record::defaulted, record::with<ListOrNull<ConfigFieldComponentType>>)
            .field("protocol_metrics", &C::protocol_metrics, record::defaulted, record::with<Metrics>)
            .field("actor_metrics", &C::actor_metrics, record::defaulted, record::with<Metrics>)
            .build();
    return desc;
}

record::Status record_read(record::Reader& r, ProtocolParserConfig& out) {
    ProtocolParserConfigUnchecked unchecked;
    OMBRELIX_TRY(record::Codec<ProtocolParserConfigUnchecked>::read(r, unchecked));
    auto checked = ProtocolParserConfig::check(std::move(unchecked));
    // A repeated symbol becomes the reader's error carrying DuplicatedMetricSymbol's text, so
    // record::from_json and from_yaml fail on it like on malformed input.
    if (!checked.ok()) return err(r.error(checked.error().text()));
    out = std::move(*checked);
    return {};
}

void record_write(record::Writer& w, const ProtocolParserConfig& value) {
    // content() is written as it stands; a checked configuration already has unique symbols.
    record::Codec<ProtocolParserConfigUnchecked>::write(w, value.content());
}

}  // namespace ombrelix::fields
