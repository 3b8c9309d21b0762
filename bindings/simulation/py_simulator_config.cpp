#include "bindings/simulation/py_simulator_config.hpp"

#include "bindings/docstrings.hpp"
#include "bindings/implementations/py_uniswap_v3_native_factory.hpp"
#include "bindings/module_error.hpp"
#include "bindings/simulation/py_simulator.hpp"
#include "bindings/simulation/py_simulator_builder.hpp"
#include "bindings/trace_return.hpp"
#include "ombrelix/config/native_protocol_factory.hpp"
#include "ombrelix/config/simulator_builder_conversion.hpp"
#include "ombrelix/util/log.hpp"

namespace ombrelix::bindings {

// PySimulatorConfig { config_file: Version100(ConfigVersion { .. }) }: the "return" text of a configuration,
// which traced_call finds by the argument's namespace.
static std::string return_text(const PySimulatorConfig& config) {
    return "PySimulatorConfig { config_file: " + core::debug_string(config.config_file) + " }";
}

namespace {

constexpr std::string_view kTarget = "ombrelix::simulator_config";

// Every method runs in a TRACE span named after it (traced_call); a method giving a result ends with a "return"
// event.
Result<py::Ref, ModuleError> read(std::string_view method, const std::string& text, ModuleErrorKind kind,
                                  Result<config::ConfigFile, record::ReadError> (*reader)(std::string_view)) {
    auto config = traced_call(kTarget, method, [&]() -> Result<PySimulatorConfig, ModuleError> {
        auto file = reader(text);
        if (!file) return err(ModuleError(kind, file.error().text()));
        return PySimulatorConfig{std::move(*file), {}};
    });
    if (!config) return err(std::move(config).error());
    return py::wrap(std::move(*config));
}

Result<py::Ref, ModuleError> from_json(const py::Args& a) {
    return read("from_json", a.get<std::string>(0), ModuleErrorKind::Json, &config::config_from_json);
}

Result<py::Ref, ModuleError> from_yaml(const py::Args& a) {
    return read("from_yaml", a.get<std::string>(0), ModuleErrorKind::Yaml, &config::config_from_yaml);
}

// Only the native Uniswap V3 factory is accepted; the object stays usable and may be added again.
Result<void, ModuleError> add_protocol_factory(PySimulatorConfig& self, const py::Args& a) {
    PyObject* factory = a.raw(0);
    const log::Span span(log::Level::Trace, kTarget, "add_protocol_factory");
    if (!py::is_instance<protocols::UniswapV3Factory>(factory)) {
        return err(
            ModuleError(ModuleErrorKind::ProtocolFactory,
                        "Unknown protocol factory type. Expected UniswapV3NativeFactory or UniswapV3EvmFactory"));
    }
    self.protocol_factories.push_back(std::make_shared<config::NativeProtocolFactory>());
    return {};
}

// The configuration converted with the factories added (none: the native pool factory "uniswap_v3"), then
// the simulator set up. The instance stays as it was: every call builds a simulator of its own.
Result<py::Ref, ModuleError> build(PySimulatorConfig& self) {
    return traced_call(
        kTarget, "build",
        [&]() -> Result<py::Ref, ModuleError> {
            auto config = std::make_shared<const config::ConfigVersion>(self.config_file.v1());
            std::vector<config::SharedProtocolFactory> factories = self.protocol_factories;
            if (factories.empty()) factories.push_back(std::make_shared<config::NativeProtocolFactory>());
            auto builder = config::build_simulator(std::move(config), factories);
            if (!builder) return err(ModuleError::from_error(ModuleErrorKind::SimulatorBuilder, builder.error()));
            return set_up_simulator(std::move(*builder));
        },
        simulator_return_text);
}

}  // namespace
}  // namespace ombrelix::bindings

namespace ombrelix::py {

template <>
ClassDef class_def<bindings::PySimulatorConfig>() {
    using namespace bindings;
    ClassDef def =
        documented_class(docs::ombrelix::SimulatorConfig, "ombrelix", "ombrelix::simulator_config::PySimulatorConfig");
    def.methods = {
        documented_static<&from_json>(docs::SimulatorConfig::from_json),
        documented_static<&from_yaml>(docs::SimulatorConfig::from_yaml),
        documented_method<&add_protocol_factory>(docs::SimulatorConfig::add_protocol_factory),
        documented_method<&build>(docs::SimulatorConfig::build),
    };
    return def;
}

}  // namespace ombrelix::py
