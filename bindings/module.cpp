// The module's start-up. The package `ombrelix` re-exports the extension `ombrelix._ombrelix`, whose
// PyInit__ombrelix fills the module once per process: a later import (after the module left sys.modules)
// gets the same object, and an import in another interpreter fails.
#include "bindings/actor/py_actor_builder.hpp"
#include "bindings/metrics/py_metric_name.hpp"
#include "bindings/metrics/py_metric_registry.hpp"
#include "bindings/metrics/py_metrics.hpp"
#include "bindings/metrics/py_observable_description.hpp"
#include "bindings/metrics/py_observable_registration.hpp"
#include "bindings/registration.hpp"
#include "bindings/simulation/py_shared_state_views.hpp"
#include "bindings/simulation/py_simulator.hpp"
#include "bindings/simulation/py_simulator_builder.hpp"
#include "bindings/simulation/py_simulator_config.hpp"
#include "bindings/spot_oracle/py_spot_oracle_builder.hpp"
#include "bindings/start_up.hpp"
#include "bindings/time/py_ref_simulation_time.hpp"
#include "bindings/time/py_simulation_clock.hpp"
#include "bindings/time/py_simulation_time.hpp"
#include "bindings/tx_request/py_actor_handle.hpp"
#include "bindings/tx_request/py_tx_request.hpp"
#include "bindings/wallet/py_lp_token_univ3.hpp"
#include "bindings/wallet/py_state_erc721.hpp"
#include "bindings/wallet/py_token_metadata.hpp"
#include "bindings/wallet/py_wallet.hpp"
#include "ombrelix/util/log.hpp"

namespace ombrelix::bindings {
namespace {

constexpr const char* kModuleDoc =
    "This module is the python Binding API.\nIt's expose every public item available for python.";

// m_size 0 rather than -1: for -1 the interpreter would copy the first module's dict into every later import,
// and into other interpreters, without calling the initialiser, which keeps the once-only rules.
PyModuleDef g_module_def = {
    PyModuleDef_HEAD_INIT, "_ombrelix", kModuleDoc, 0, nullptr, nullptr, nullptr, nullptr, nullptr};

PyObject* g_module = nullptr;        // the module once a start-up succeeded
std::int64_t g_interpreter_id = -1;  // the interpreter of the first import

using SubmoduleBody = void (*)(py::ModuleBuilder&);
struct Submodule {
    const char* name;
    SubmoduleBody body;
};
constexpr Submodule kSubmodules[] = {
    {"implementations", register_implementations}, {"fee", register_fee},
    {"execution_cost", register_execution_cost},   {"dalvorin", register_dalvorin},
    {"calibration", register_calibration},         {"mc_stats", register_mc_stats},
    {"risk_metrics", register_risk_metrics},       {"test_common", register_test_common},
};

template <class T>
void add_class(py::ModuleBuilder& module) {
    module.add_class<T>();
}

// The 24 main classes come first, in this order.
constexpr void (*kMainClasses[])(py::ModuleBuilder&) = {
    add_class<simulator::ActorBuilderRecord>,  // ActorBuilder
    add_class<PyActorHandle>,                  // ActorHandle
    add_class<PyMetricName>,                   // MetricName
    add_class<PyObservableDescription>,        // ObservableDescription
    add_class<PyMetrics>,                      // Metrics
    add_class<PyMetricRegistry>,               // MetricRegistry
    add_class<PyObservableRegistration>,       // ObservableRegistration
    add_class<PyMutSharedState>,               // MutSharedState
    add_class<PyRefSharedState>,               // RefSharedState
    add_class<PyRevertibleSharedState>,        // RevertibleSharedState
    add_class<PySharedStateBuilder>,           // SharedStateBuilder
    add_class<PySimulationClock>,              // SimulationClock
    add_class<PyRefSimulationTime>,            // RefSimulationTime
    add_class<PySimulationTime>,               // SimulationTime
    add_class<PySimulator>,                    // Simulator
    add_class<PySimulatorBuilder>,             // SimulatorBuilder
    add_class<PySimulatorConfig>,              // SimulatorConfig
    add_class<PySpotOracleBuilder>,            // SpotOracleBuilder
    add_class<PyTxRequest>,                    // TxRequest
    add_class<PyWallet>,                       // Wallet
    add_class<uniswap_v3::LPTokenUniv3>,
    add_class<StateERC721>,
    add_class<PyTokenMetadata>,  // TokenMetadata
    add_class<WalletState>,
};

void add_main_classes(py::ModuleBuilder& module) {
    for (auto add : kMainClasses) add(module);
}

void module_body(py::ModuleBuilder& module) {
    add_main_classes(module);
    for (const auto& sub : kSubmodules) {
        py::Ref object = py::new_submodule(sub.name, "");
        py::ModuleBuilder builder(object.get());
        sub.body(builder);
        module.add(sub.name, std::move(object));
    }
    register_lib(module);
    OMBRELIX_TRACE("ombrelix::ombrelix", "Init ombrelix module");
}

PyObject* init() {
    std::int64_t id = PyInterpreterState_GetID(PyInterpreterState_Get());
    if (id < 0) return nullptr;
    if (g_interpreter_id < 0) g_interpreter_id = id;
    if (g_interpreter_id != id) {
        PyErr_SetString(PyExc_ImportError, "ombrelix does not support sub-interpreters");
        return nullptr;
    }
    if (g_module) return py::Ref::borrow(g_module).release();
    start_up(StartUp::Module);
    py::Ref module = py::Ref::check(PyModule_Create(&g_module_def));
    py::ModuleBuilder builder(module.get(), "ombrelix");
    module_body(builder);
    g_module = py::Ref(module).release();  // kept for the process
    return module.release();
}

}  // namespace
}  // namespace ombrelix::bindings

PyMODINIT_FUNC PyInit__ombrelix() {
    return ombrelix::py::call_boundary([] { return ombrelix::bindings::init(); }, nullptr);
}
