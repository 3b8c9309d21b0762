#include "bindings/simulation/py_simulator_config.hpp"

#include "bindings/docstrings.hpp"
#include "bindings/implementations/py_uniswap_v3_native_factory.hpp"
#include "bindings/module_error.hpp"
#include "bindings/simulation/py_simulator_builder.hpp"
#include "ombrelix/config/native_protocol_factory.hpp"
#include "ombrelix/config/simulator_builder_conversion.hpp"

namespace ombrelix::bindings {
namespace {

Result<PySimulatorConfig, ModuleError> read(Result<config::ConfigFile, record::ReadError> file, ModuleErrorKind kind) {
    if (!file) return err(ModuleError(kind, file.error().text()));
    return PySimulatorConfig{std::move(*file), {}};
}

Result<py::Ref, ModuleError> from_json(const py::Args& a) {
    auto config = OMBRELIX_TRY(read(config::config_from_json(a.get<std::string>(0)), ModuleErrorKind::Json));
    return py::wrap(std::move(config));
}

Result<py::Ref, ModuleError> from_yaml(const py::Args& a) {
    auto config = OMBRELIX_TRY(read(config::config_from_yaml(a.get<std::string>(0)), ModuleErrorKind::Yaml));
    return py::wrap(std::move(config));
}

// Only the native Uniswap V3 factory is accepted; the object stays usable and may be added again.
Result<void, ModuleError> add_protocol_factory(PySimulatorConfig& self, const py::Args& a) {
    PyObject* factory = a.raw(0);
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
    auto config = std::make_shared<const config::ConfigVersion>(self.config_file.v1());
    std::vector<config::SharedProtocolFactory> factories = self.protocol_factories;
    if (factories.empty()) factories.push_back(std::make_shared<config::NativeProtocolFactory>());
    auto builder = config::build_simulator(std::move(config), factories);
    if (!builder) return err(ModuleError::from_error(ModuleErrorKind::SimulatorBuilder, builder.error()));
    return set_up_simulator(std::move(*builder));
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
