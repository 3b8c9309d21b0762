/*
 * Implements the add methods of ObservableRegistration. Every protocol-adding method ends in
 * register_protocol, which builds a pair of field parsers from a ProtocolParserConfig and a list
 * of parameter values, then appends one ProtocolEntry. The config is either built in (Uniswap V3,
 * Compound V2) or read from YAML or JSON text the caller supplies. add_common only extends the
 * common token list. All writes go through the mutable handle lent for the call.
 */
#include "bindings/metrics/py_observable_registration.hpp"

#include "bindings/docstrings.hpp"
#include "bindings/module_error.hpp"
#include "bindings/py/record_value.hpp"
#include "ombrelix/fields/protocol_parser_config.hpp"
#include "ombrelix/record/record.hpp"
#include "ombrelix/record/yaml.hpp"

namespace ombrelix::bindings {
namespace {

using fields::ProtocolParserConfig;
using Texts = std::vector<std::string>;

// Builds the entry first, so that a failure leaves the registration as it was.
Result<void, ModuleError> register_protocol(const PyObservableRegistration& self, const ProtocolParserConfig& config,
                                            const std::string& name, const std::vector<record::Value>& params) {
    // The two parsers of the returned pair become the entry's first and second parsers, in that
    // order. A failure is reported with the Parameters kind.
    auto parsers = fields::build_config_parsers(config, params);
    if (!parsers) return err(ModuleError::from_error(ModuleErrorKind::Parameters, parsers.error()));
    const auto& singleton = config.content().singleton;
    // A config that declares a singleton names the protocol itself, and the name argument is then
    // ignored. Otherwise the caller's name is used, which lets two Uniswap V3 pools be registered
    // under different names.
    std::string protocol = singleton ? std::string(singleton->text()) : name;
    fields::ProtocolEntry entry(std::move(protocol),
                                std::make_unique<fields::ConfigFieldParser>(std::move(parsers->first)),
                                std::make_unique<fields::ConfigFieldParser>(std::move(parsers->second)));
    // The mutable borrow is taken only here, after every step that can fail.
    self.inner.borrow_mut()->protocol_entries.push_back(std::move(entry));
    return {};
}

// Converts each element of the list at position i to a record::Value. The first element that fails
// stops the loop with an ObjectConversion error carrying its text.
Result<std::vector<record::Value>, ModuleError> params_argument(const py::Args& a, std::size_t i) {
    std::vector<record::Value> params;
    for (const py::Ref& item : a.get<std::vector<py::Ref>>(i)) {
        auto value = py::record_value_of(item.get());
        if (!value) return err(ModuleError(ModuleErrorKind::ObjectConversion, value.error().text()));
        params.push_back(std::move(*value));
    }
    return params;
}

// Arguments are read as text, name, params, and params are converted before the text is parsed, so
// bad parameters are reported ahead of a bad config. Kind picks the Yaml or Json error kind for a
// config that does not read.
template <auto Read, ModuleErrorKind Kind>
Result<void, ModuleError> add_described_protocol(const PyObservableRegistration& self, const py::Args& a) {
    const auto text = a.get<std::string>(0);
    const auto name = a.get<std::string>(1);
    const auto params = OMBRELIX_TRY(params_argument(a, 2));
    auto config = Read(text);
    if (!config) return err(ModuleError(Kind, config.error().text()));
    return register_protocol(self, *config, name, params);
}

Result<ProtocolParserConfig, record::ReadError> read_json(const std::string& text) {
    return record::from_json<ProtocolParserConfig>(text);
}
Result<ProtocolParserConfig, record::ReadError> read_yaml(const std::string& text) {
    return record::from_yaml<ProtocolParserConfig>(text);
}

// Wraps the tokens in one sequence value, so the built-in configs receive a single parameter: the
// token list.
record::Value token_array(const Texts& tokens) {
    std::vector<record::Value> items;
    for (const auto& token : tokens) items.push_back(record::Value::str(token));
    return record::Value::seq(std::move(items));
}

Result<void, ModuleError> add_uniswap_v3_protocol(const PyObservableRegistration& self, const py::Args& a) {
    const auto name = a.get<std::string>(0);
    // The pool's two tokens are taken in argument order; for example, "WETH" and "USDC" give the
    // parameter list [["WETH", "USDC"]].
    const Texts tokens{a.get<std::string>(1), a.get<std::string>(2)};
    return register_protocol(self, fields::uniswap_v3_metric_config(), name, {token_array(tokens)});
}

Result<void, ModuleError> add_compound_v2_protocol(const PyObservableRegistration& self, const py::Args& a) {
    const auto tokens = a.get<Texts>(0);
    // Registered under "compound_v2" unless the config's singleton supplies the name.
    return register_protocol(self, fields::compound_v2_metric_config(), "compound_v2", {token_array(tokens)});
}

void add_common(const PyObservableRegistration& self, const py::Args& a) {
    const auto tokens = a.get<Texts>(0);
    auto registration = self.inner.borrow_mut();
    // Tokens are appended in order, and duplicates and earlier tokens are kept.
    registration->common_tokens.insert(registration->common_tokens.end(), tokens.begin(), tokens.end());
}

}  // namespace
}  // namespace ombrelix::bindings

namespace ombrelix::py {

template <>
ClassDef class_def<bindings::PyObservableRegistration>() {
    using namespace bindings;
    ClassDef def = documented_class(docs::ombrelix::ObservableRegistration, "ombrelix",
                                    "ombrelix::observable_registration::ObservableRegistration");
    def.methods = {
        documented_method<&add_uniswap_v3_protocol>(docs::ObservableRegistration::add_uniswap_v3_protocol),
        documented_method<&add_compound_v2_protocol>(docs::ObservableRegistration::add_compound_v2_protocol),
        documented_method<&add_described_protocol<&read_yaml, ModuleErrorKind::Yaml>>(
            docs::ObservableRegistration::add_yaml_protocol),
        documented_method<&add_described_protocol<&read_json, ModuleErrorKind::Json>>(
            docs::ObservableRegistration::add_json_protocol),
        documented_method<&add_common>(docs::ObservableRegistration::add_common),
    };
    return def;
}

}  // namespace ombrelix::py
