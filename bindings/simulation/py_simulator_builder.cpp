/*
 * Exposes the engine's simulator builder to Python, held in an optional that `build` empties. Each
 * method converts its Python arguments first, then runs its body inside a traced span, where
 * `engine_builder` checks that the builder is still there before anything changes. The protocol
 * and generator adders are one pair of templates, fixed by a converter and a builder member
 * pointer. A successful build hands the engine builder to `set_up_simulator`, which wraps the
 * result as a Python Simulator.
 */
#include "bindings/simulation/py_simulator_builder.hpp"

#include "bindings/docstrings.hpp"
#include "bindings/execution_cost/cost_classes.hpp"
#include "bindings/fee/fee_classes.hpp"
#include "bindings/module_error.hpp"
#include "bindings/object_binding/object_bindings.hpp"
#include "bindings/object_binding/python_call.hpp"
#include "bindings/simulation/py_simulator.hpp"
#include "bindings/spot_oracle/py_spot_oracle_builder.hpp"
#include "bindings/time/py_simulation_time.hpp"
#include "bindings/trace_return.hpp"
#include "bindings/tx_request/py_actor_handle.hpp"
#include "ombrelix/data/wallet_token_lookup.hpp"

namespace ombrelix::bindings {

// Only the optional's presence is printed. A builder that `build` has already taken prints
// "builder: false".
std::string PySimulatorBuilder::debug_text() const {
    return std::string("PySimulatorBuilder { builder: ") + (builder ? "true" : "false") + " }";
}

namespace {

// Every method but add_actor runs in a TRACE span named after it ("new" for the constructor), entered once the
// arguments are converted, and ends with a "return" event of its result.
constexpr std::string_view kTarget = "ombrelix::simulator_builder";

// Binds this file's target so that each method only names its span. The optional last argument of
// traced_call (as `build` passes) turns the result into the "return" text.
template <class... Body>
auto traced(std::string_view method, Body&&... body) {
    return traced_call(kTarget, method, std::forward<Body>(body)...);
}

// Every failure from this class, except set-up errors from `set_up_simulator`, carries the
// SimulatorBuilder kind.
ModuleError builder_error(std::string text) { return ModuleError(ModuleErrorKind::SimulatorBuilder, std::move(text)); }

// The pointer is into `self.builder` and stays valid only until `build` resets the optional.
Result<simulator::SimulatorBuilder*, ModuleError> engine_builder(PySimulatorBuilder& self) {
    if (!self.builder) return err(builder_error("Builder not properly initialized."));
    return &*self.builder;
}

// The time is taken first: when the shared-state builder is missing, the time object stays empty.
Result<PySimulatorBuilder, ModuleError> make(const py::Args& a) {
    // Both arguments are converted before the span opens, so a wrong argument type fails untraced.
    auto time = a.get<py::BorrowedMut<PySimulationTime>>(0);
    auto shared = a.get<py::BorrowedMut<PySharedStateBuilder>>(1);
    return traced("new", [&]() -> Result<PySimulatorBuilder, ModuleError> {
        auto taken_time = take_simulation_time(*time);
        if (!taken_time) return err(std::move(taken_time).error());
        auto taken_shared = shared->take();
        if (!taken_shared) return err(std::move(taken_shared).error());
        return PySimulatorBuilder{simulator::SimulatorBuilder(std::move(*taken_time), std::move(*taken_shared))};
    });
}

// For example, "Invalid protocol id 'foo': <reason>", where the reason is the engine's parse error
// text.
Result<core::IdentifierOrAddr, ModuleError> protocol_id(const std::string& text) {
    auto id = core::IdentifierOrAddr::create(text);
    if (!id) return err(builder_error("Invalid protocol id '" + text + "': " + id.error().text()));
    return std::move(*id);
}

Result<void, ModuleError> set_execution_cost(PySimulatorBuilder& self, const py::Args& a) {
    const auto text = a.get<std::string>(0);
    // Copied out of the Python object before the span, so the builder gets its own model and the
    // script's object is untouched.
    simulator::ExecutionCostModel model = *a.get<py::Borrowed<simulator::ExecutionCostModel>>(1);
    return traced("set_execution_cost", [&]() -> Result<void, ModuleError> {
        // The id is parsed before the builder is checked, so a bad id is reported even on a
        // builder that has already been built.
        const core::IdentifierOrAddr id = OMBRELIX_TRY(protocol_id(text));
        OMBRELIX_TRY(engine_builder(self))->set_execution_cost(id, std::move(model));
        return {};
    });
}

Result<void, ModuleError> set_fee_model(PySimulatorBuilder& self, const py::Args& a) {
    const auto text = a.get<std::string>(0);
    // The builder receives the clone, and the Python fee model keeps its own rule.
    std::unique_ptr<simulator::FeeModel> model = a.get<py::Borrowed<PyFeeModel>>(1)->rule->clone();
    return traced("set_fee_model", [&]() -> Result<void, ModuleError> {
        const core::IdentifierOrAddr id = OMBRELIX_TRY(protocol_id(text));
        OMBRELIX_TRY(engine_builder(self))->set_fee_model(id, std::move(model));
        return {};
    });
}

// Each object converted before the builder is looked at: a failed conversion changes nothing.
template <class T>
using Convert = Result<std::unique_ptr<T>, ModuleError> (*)(PyObject*);

// Stops at the first failed conversion. The objects converted so far are released with the vector.
template <class T, Convert<T> convert>
Result<std::vector<std::unique_ptr<T>>, ModuleError> convert_all(const std::vector<py::Ref>& objects) {
    std::vector<std::unique_ptr<T>> converted;
    converted.reserve(objects.size());
    for (const py::Ref& object : objects) converted.push_back(OMBRELIX_TRY(convert(object.get())));
    return converted;
}

template <class T>
using Add = void (simulator::SimulatorBuilder::*)(std::unique_ptr<T>);

// add_protocol, add_tx_generator (the span's name)
template <class T, Convert<T> convert, Add<T> add, const char* method>
Result<void, ModuleError> add_one(PySimulatorBuilder& self, const py::Args& a) {
    return traced(method, [&]() -> Result<void, ModuleError> {
        // The raw argument is converted inside the span, so a conversion error is traced.
        std::unique_ptr<T> object = OMBRELIX_TRY(convert(a.raw(0)));
        (OMBRELIX_TRY(engine_builder(self))->*add)(std::move(object));
        return {};
    });
}

// add_protocols, add_tx_generators: all or nothing.
template <class T, Convert<T> convert, Add<T> add, const char* method>
Result<void, ModuleError> add_many(PySimulatorBuilder& self, const py::Args& a) {
    const auto given = a.get<std::vector<py::Ref>>(0);
    return traced(method, [&]() -> Result<void, ModuleError> {
        // With three objects where the second fails to convert, the error returns here and the
        // builder gets none of them.
        auto objects = OMBRELIX_TRY((convert_all<T, convert>(given)));
        // The builder is checked only after every conversion has succeeded.
        simulator::SimulatorBuilder* builder = OMBRELIX_TRY(engine_builder(self));
        for (auto& object : objects) (builder->*add)(std::move(object));
        return {};
    });
}

// These are named arrays rather than literals, because a `const char*` template argument must
// point to an object with static storage, which a string literal is not.
constexpr char kAddProtocol[] = "add_protocol";
constexpr char kAddProtocols[] = "add_protocols";
constexpr char kAddTxGenerator[] = "add_tx_generator";
constexpr char kAddTxGenerators[] = "add_tx_generators";

// Each instantiation's address is registered as a Python method in `class_def`.
constexpr auto add_protocol =
    &add_one<simulator::Protocol, &protocol_from_python, &simulator::SimulatorBuilder::add_protocol, kAddProtocol>;
constexpr auto add_protocols =
    &add_many<simulator::Protocol, &protocol_from_python, &simulator::SimulatorBuilder::add_protocol, kAddProtocols>;
constexpr auto add_tx_generator = &add_one<simulator::TxGenerator, &tx_generator_from_python,
                                           &simulator::SimulatorBuilder::add_tx_generator, kAddTxGenerator>;
constexpr auto add_tx_generators = &add_many<simulator::TxGenerator, &tx_generator_from_python,
                                             &simulator::SimulatorBuilder::add_tx_generator, kAddTxGenerators>;

// The cost model is copied before the span, while the protocol is converted inside it.
Result<void, ModuleError> add_protocol_with_cost_model(PySimulatorBuilder& self, const py::Args& a) {
    simulator::ExecutionCostModel model = *a.get<py::Borrowed<simulator::ExecutionCostModel>>(1);
    return traced("add_protocol_with_cost_model", [&]() -> Result<void, ModuleError> {
        std::unique_ptr<simulator::Protocol> protocol = OMBRELIX_TRY(protocol_from_python(a.raw(0)));
        OMBRELIX_TRY(engine_builder(self))->add_protocol_with_cost_model(std::move(protocol), std::move(model));
        return {};
    });
}

// The wallet is built and registered before anything is added: a failure (an unknown token, a name that
// gives another actor's address) leaves the builder as it was. No span: the actor's call is not traced.
Result<py::Ref, ModuleError> add_actor(PySimulatorBuilder& self, const py::Args& a) {
    simulator::ActorBuilderRecord actor = *a.get<py::Borrowed<simulator::ActorBuilderRecord>>(0);
    simulator::SimulatorBuilder* builder = OMBRELIX_TRY(engine_builder(self));
    data::WalletTokenLookup tokens;
    // The engine's error is wrapped with the SimulatorBuilder kind. The returned handle is the
    // script's reference to the new actor.
    auto handle = builder->add_actor(std::move(actor), tokens);
    if (!handle) return err(ModuleError::from_error(ModuleErrorKind::SimulatorBuilder, handle.error()));
    return py::wrap(PyActorHandle{std::move(*handle)});
}

// A run setting: the engine builder's member `setting` set to the argument.
template <class T, auto setting>
Result<void, ModuleError> set(PySimulatorBuilder& self, const py::Args& a, std::string_view method) {
    const auto value = a.get<T>(0);
    return traced(method, [&]() -> Result<void, ModuleError> {
        OMBRELIX_TRY(engine_builder(self))->*setting = value;
        return {};
    });
}

Result<void, ModuleError> with_rng_seed(PySimulatorBuilder& self, const py::Args& a) {
    // For example, `with_rng_seed(42)` stores 42 in the builder's `rng_seed` and returns None.
    return set<std::uint64_t, &simulator::SimulatorBuilder::rng_seed>(self, a, "with_rng_seed");
}

Result<void, ModuleError> set_observe_all_interval(PySimulatorBuilder& self, const py::Args& a) {
    return set<std::uint64_t, &simulator::SimulatorBuilder::observe_all_interval>(self, a, "set_observe_all_interval");
}

Result<void, ModuleError> set_collect_all_observables(PySimulatorBuilder& self, const py::Args& a) {
    return set<bool, &simulator::SimulatorBuilder::collect_all_observables>(self, a, "set_collect_all_observables");
}

// The engine builder is taken for good, whether the set-up succeeds or not.
Result<py::Ref, ModuleError> build(PySimulatorBuilder& self) {
    return traced(
        "build",
        [&]() -> Result<py::Ref, ModuleError> {
            // Checked before the move, so a second `build` fails with "Builder not properly
            // initialized." instead of moving from an empty optional.
            OMBRELIX_TRY(engine_builder(self));
            simulator::SimulatorBuilder builder = std::move(*self.builder);
            // Reset before set-up, so even a failed set-up leaves the instance unusable.
            self.builder.reset();
            return set_up_simulator(std::move(builder));
        },
        simulator_return_text);
}

}  // namespace

Result<py::Ref, ModuleError> set_up_simulator(simulator::SimulatorBuilder builder) {
    // Set-up failures take the SimulatorBuild kind, which keeps them apart from the
    // SimulatorBuilder kind used for filling-in errors.
    auto simulator = simulator::Simulator::setup(std::move(builder));
    if (!simulator) return err(ModuleError::from_error(ModuleErrorKind::SimulatorBuild, simulator.error()));
    return py::wrap(PySimulator{std::move(*simulator)});
}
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
    // The Python object may be used only from the thread that created it.
    def.thread_bound = true;
    def.methods = {
        documented_method<&add_actor>(docs::SimulatorBuilder::add_actor),
        documented_method<&build>(docs::SimulatorBuilder::build),
        documented_method<add_protocol>(docs::SimulatorBuilder::add_protocol),
        documented_method<add_protocols>(docs::SimulatorBuilder::add_protocols),
        documented_method<add_tx_generator>(docs::SimulatorBuilder::add_tx_generator),
        documented_method<add_tx_generators>(docs::SimulatorBuilder::add_tx_generators),
        documented_method<&add_protocol_with_cost_model>(docs::SimulatorBuilder::add_protocol_with_cost_model),
        documented_method<&set_observe_all_interval>(docs::SimulatorBuilder::set_observe_all_interval),
        documented_method<&set_collect_all_observables>(docs::SimulatorBuilder::set_collect_all_observables),
        documented_method<&set_execution_cost>(docs::SimulatorBuilder::set_execution_cost),
        documented_method<&set_fee_model>(docs::SimulatorBuilder::set_fee_model),
        documented_method<&with_rng_seed>(docs::SimulatorBuilder::with_rng_seed),
    };
    // The constructor takes the simulation time and the shared-state builder, both by mutable
    // borrow, because `make` takes their contents.
    def.slots = {constructor<&make>("SimulatorBuilder", "(simulation_time, builder_shared_state)")};
    return def;
}

}  // namespace ombrelix::py
