#include "bindings/time/py_simulation_time.hpp"

#include "bindings/docstrings.hpp"
#include "bindings/trace_return.hpp"
#include "ombrelix/base/internal_fault.hpp"
#include "ombrelix/core/debug_formatter.hpp"
#include "ombrelix/data/block_provider_fetch.hpp"
#include "ombrelix/util/process_runtimes.hpp"

namespace ombrelix::bindings {

std::string PySimulationTime::debug_text() const {
    std::string inner = internal ? "Some(" + internal->debug_text() + ")" : "None";
    return "PySimulationTime { internal: " + inner + " }";
}

Result<const simulator::SimulationTime*, ModuleError> simulation_time_of(const PySimulationTime& time) {
    if (!time.internal) return err(ModuleError(ModuleErrorKind::SimulatorBuilder, "Uninitialized SimulationTime"));
    return &*time.internal;
}

Result<simulator::SimulationTime, ModuleError> take_simulation_time(PySimulationTime& time) {
    if (!time.internal) return err(ModuleError(ModuleErrorKind::SimulatorBuilder, "Uninitialized SimulationTime"));
    // Moved into the result at once: through a local, g++ 12 warns of the block list as uninitialised.
    Result<simulator::SimulationTime, ModuleError> taken(std::move(*time.internal));
    time.internal.reset();
    return taken;
}

namespace {

// Loads historical blocks on the simulator runtime while the caller waits (Ctrl-C stops the load). A runtime
// that cannot be built and a failed load are the caller's SimulatorError ("Error running simulator: ...").
ModuleError historical_failure(std::string text) { return ModuleError(ModuleErrorKind::Simulator, std::move(text)); }

template <class E>
std::string failure_text(const E& error) {
    if constexpr (requires { error.full_chain(); }) {
        return error.full_chain();
    } else {
        return error.text();
    }
}

template <class Load>
auto load_historical(Load load) {
    using Value = std::decay_t<decltype(load(std::stop_token{}).value())>;
    using Loaded = Result<Value, ModuleError>;
    auto runtime = util::simulator_runtime();
    if (!runtime.ok()) return Loaded(err(historical_failure(failure_text(runtime.error()))));
    auto loaded = (*runtime)->block_on([&](std::stop_token stop) { return load(std::move(stop)); });
    if (!loaded.ok()) return Loaded(err(historical_failure(failure_text(loaded.error()))));
    return Loaded(std::move(loaded).value());
}

// Every method runs in a TRACE span named after it, entered once the arguments are converted, and ends with a
// "return" event holding its result's debug text before it becomes a Python object.
constexpr std::string_view kTarget = "ombrelix::simulation_time::builder";

template <class Body>
auto traced(std::string_view method, Body&& body) {
    return traced_call(kTarget, method, std::forward<Body>(body));
}

Result<py::Ref, ModuleError> block_range(const py::Args& a) {
    const auto start = a.get<std::uint64_t>(0);
    const auto stop = a.get<std::uint64_t>(1);
    const bool historical = a.get<bool>(2);
    auto time = traced("block_range", [&]() -> Result<PySimulationTime, ModuleError> {
        if (!historical) return PySimulationTime{simulator::SimulationTime::make(start, stop)};
        // The blocks from the one before the start, whose time the price processes read.
        return PySimulationTime{OMBRELIX_TRY(load_historical(
            [&](std::stop_token token) { return data::historical_block_range(start, stop, std::move(token)); }))};
    });
    if (!time) return err(std::move(time).error());
    return py::wrap(std::move(*time));
}

Result<py::Ref, ModuleError> timestamp_range(const py::Args& a) {
    const auto start = a.get<record::UtcDateTime>(0);
    const auto stop = a.get<record::UtcDateTime>(1);
    const bool historical = a.get<bool>(2);
    auto time = traced("timestamp_range", [&]() -> Result<PySimulationTime, ModuleError> {
        simulator::BlockProvider provider;  // synthetic blocks place every time, so neither lookup fails
        if (historical) {
            provider = OMBRELIX_TRY(load_historical([&](std::stop_token token) {
                return data::fetch_blocks(start, core::BlockNumberOrTimestamp(stop), std::move(token));
            }));
        }
        auto placed = simulator::SimulationTime::from_timestamps(start, stop, std::move(provider));
        // Only a historical provider can fail to place the stop ("Cannot get the stop block: ...").
        if (!placed) {
            const auto* generic = placed.error().as<simulator::SimulatorErrorKinds::Generic>();
            return err(historical_failure(generic ? generic->error.message() : placed.error().text()));
        }
        return PySimulationTime{std::move(*placed)};
    });
    if (!time) return err(std::move(time).error());
    return py::wrap(std::move(*time));
}

Result<std::uint64_t, ModuleError> start_block(const PySimulationTime& self) {
    return traced("start_block", [&]() -> Result<std::uint64_t, ModuleError> {
        const auto* time = OMBRELIX_TRY(simulation_time_of(self));
        return time->start_block.value;
    });
}

Result<std::optional<std::uint64_t>, ModuleError> stop_block(const PySimulationTime& self) {
    return traced("stop_block", [&]() -> Result<std::optional<std::uint64_t>, ModuleError> {
        const auto* time = OMBRELIX_TRY(simulation_time_of(self));
        return time->stop_block_number();
    });
}

}  // namespace
}  // namespace ombrelix::bindings

namespace ombrelix::py {

template <>
ClassDef class_def<bindings::PySimulationTime>() {
    using namespace bindings;
    ClassDef def =
        documented_class(docs::ombrelix::SimulationTime, "ombrelix", "ombrelix::simulation_time::PySimulationTime");
    def.methods = {
        documented_static<&block_range>(docs::SimulationTime::block_range),
        documented_static<&timestamp_range>(docs::SimulationTime::timestamp_range),
        documented_method<&start_block>(docs::SimulationTime::start_block),
        documented_method<&stop_block>(docs::SimulationTime::stop_block),
    };
    return def;
}

}  // namespace ombrelix::py
