#include "bindings/simulation/py_simulator_builder.hpp"

#include "bindings/docstrings.hpp"
#include "bindings/execution_cost/cost_classes.hpp"
#include "bindings/fee/fee_classes.hpp"
#include "bindings/module_error.hpp"
#include "bindings/simulation/py_simulation_time.hpp"
#include "bindings/simulation/py_simulator.hpp"
#include "bindings/spot_oracle/py_spot_oracle_builder.hpp"

namespace ombrelix::bindings {

std::string PySimulatorBuilder::debug_text() const {
    return std::string("PySimulatorBuilder { builder: ") + (builder ? "true" : "false") + " }";
}

namespace {

ModuleError builder_error(std::string text) { return ModuleError(ModuleErrorKind::SimulatorBuilder, std::move(text)); }

Result<simulator::SimulatorBuilder*, ModuleError> engine_builder(PySimulatorBuilder& self) {
    if (!self.builder) return err(builder_error("Builder not properly initialized."));
    return &*self.builder;
}

// The time is taken first: when the shared-state builder is missing, the time object stays empty.
Result<PySimulatorBuilder, ModuleError> make(const py::Args& a) {
    auto time = a.get<py::BorrowedMut<PySimulationTime>>(0);
    auto shared = a.get<py::BorrowedMut<PySharedStateBuilder>>(1);
    auto taken_time = take_simulation_time(*time);
    if (!taken_time) return err(std::move(taken_time).error());
    auto taken_shared = shared->take();
    if (!taken_shared) return err(std::move(taken_shared).error());
    return PySimulatorBuilder{simulator::SimulatorBuilder(std::move(*taken_time), std::move(*taken_shared))};
}

Result<core::IdentifierOrAddr, ModuleError> protocol_id_argument(const py::Args& a) {
    const auto text = a.get<std::string>(0);
    auto id = core::IdentifierOrAddr::create(text);
    if (!id) return err(builder_error("Invalid protocol id '" + text + "': " + id.error().text()));
    return std::move(*id);
}

Result<void, ModuleError> set_execution_cost(PySimulatorBuilder& self, const py::Args& a) {
    simulator::ExecutionCostModel model = *a.get<py::Borrowed<simulator::ExecutionCostModel>>(1);
    const core::IdentifierOrAddr id = OMBRELIX_TRY(protocol_id_argument(a));
    simulator::SimulatorBuilder* builder = OMBRELIX_TRY(engine_builder(self));
    builder->set_execution_cost(id, std::move(model));
    return {};
}

Result<void, ModuleError> set_fee_model(PySimulatorBuilder& self, const py::Args& a) {
    std::unique_ptr<simulator::FeeModel> model = a.get<py::Borrowed<PyFeeModel>>(1)->rule->clone();
    const core::IdentifierOrAddr id = OMBRELIX_TRY(protocol_id_argument(a));
    simulator::SimulatorBuilder* builder = OMBRELIX_TRY(engine_builder(self));
    builder->set_fee_model(id, std::move(model));
    return {};
}

Result<void, ModuleError> with_rng_seed(PySimulatorBuilder& self, const py::Args& a) {
    const auto seed = a.get<std::uint64_t>(0);
    OMBRELIX_TRY(engine_builder(self))->rng_seed = seed;
    return {};
}

Result<void, ModuleError> set_observe_all_interval(PySimulatorBuilder& self, const py::Args& a) {
    const auto interval = a.get<std::uint64_t>(0);
    OMBRELIX_TRY(engine_builder(self))->observe_all_interval = interval;
    return {};
}

Result<void, ModuleError> set_collect_all_observables(PySimulatorBuilder& self, const py::Args& a) {
    const bool collect = a.get<bool>(0);
    OMBRELIX_TRY(engine_builder(self))->collect_all_observables = collect;
    return {};
}

// The engine builder is taken for good, whether the set-up succeeds or not.
Result<py::Ref, ModuleError> build(PySimulatorBuilder& self) {
    OMBRELIX_TRY(engine_builder(self));
    simulator::SimulatorBuilder builder = std::move(*self.builder);
    self.builder.reset();
    auto simulator = simulator::Simulator::setup(std::move(builder));
    if (!simulator) return err(ModuleError::from_error(ModuleErrorKind::SimulatorBuild, simulator.error()));
    return py::wrap(PySimulator{std::move(*simulator)});
}

}  // namespace
}  // namespace ombrelix::bindings

namespace ombrelix::py {

template <>
ClassDef class_def<bindings::PySimulatorBuilder>() {
    using namespace bindings;
    ClassDef def;
    def.name = "SimulatorBuilder";
    def.module = "ombrelix";
    def.doc = class_doc(docs::ombrelix::SimulatorBuilder);
    def.native_path = "ombrelix::simulator_builder::PySimulatorBuilder";
    def.thread_bound = true;
    def.methods = {
        documented_method<&build>(docs::SimulatorBuilder::build),
        documented_method<&set_observe_all_interval>(docs::SimulatorBuilder::set_observe_all_interval),
        documented_method<&set_collect_all_observables>(docs::SimulatorBuilder::set_collect_all_observables),
        documented_method<&set_execution_cost>(docs::SimulatorBuilder::set_execution_cost),
        documented_method<&set_fee_model>(docs::SimulatorBuilder::set_fee_model),
        documented_method<&with_rng_seed>(docs::SimulatorBuilder::with_rng_seed),
    };
    def.slots = {constructor<&make>("SimulatorBuilder", "(simulation_time, builder_shared_state)")};
    return def;
}

}  // namespace ombrelix::py
