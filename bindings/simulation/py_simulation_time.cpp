/*
 * Wraps an optional engine SimulationTime as the Python SimulationTime class. Two static
 * constructors build it from block numbers or from UTC times, and accessors read its start and
 * stop blocks. simulation_time_of lends the held value, and take_simulation_time moves it out and
 * leaves the object empty. Once it is empty, both of them, and so the accessors, report
 * "Uninitialized SimulationTime". A true historical flag is refused with a builder error before
 * anything is built.
 */
#include "bindings/simulation/py_simulation_time.hpp"

#include "bindings/docstrings.hpp"
#include "ombrelix/core/debug_formatter.hpp"

namespace ombrelix::bindings {

std::string PySimulationTime::debug_text() const {
    // Gives "PySimulationTime { internal: Some(...) }" around the engine's debug text, or
    // "internal: None" once it is empty.
    std::string inner = internal ? "Some(" + internal->debug_text() + ")" : "None";
    return "PySimulationTime { internal: " + inner + " }";
}

Result<const simulator::SimulationTime*, ModuleError> simulation_time_of(const PySimulationTime& time) {
    // The pointer lends the held value and stays valid only as long as `time` keeps it.
    if (!time.internal) return err(ModuleError(ModuleErrorKind::SimulatorBuilder, "Uninitialized SimulationTime"));
    return &*time.internal;
}

Result<simulator::SimulationTime, ModuleError> take_simulation_time(PySimulationTime& time) {
    if (!time.internal) return err(ModuleError(ModuleErrorKind::SimulatorBuilder, "Uninitialized SimulationTime"));
    // The reset leaves the object plainly empty rather than moved-from, so later calls get the
    // uninitialized error.
    simulator::SimulationTime taken = std::move(*time.internal);
    time.internal.reset();
    return taken;
}

namespace {

// Historical blocks come from the data service's block queries, which this module does not reach yet.
Result<py::Ref, ModuleError> refuse_historical() {
    return err(ModuleError(ModuleErrorKind::SimulatorBuilder,
                           "historical=True is not available: the block queries of the data service are not built"));
}

Result<py::Ref, ModuleError> block_range(const py::Args& a) {
    const auto start = a.get<std::uint64_t>(0);
    const auto stop = a.get<std::uint64_t>(1);
    // All three arguments are read before the historical flag is checked.
    if (a.get<bool>(2)) return refuse_historical();
    // Start and stop go to SimulationTime::make unchecked here.
    return py::wrap(PySimulationTime{simulator::SimulationTime::make(start, stop)});
}

Result<py::Ref, ModuleError> timestamp_range(const py::Args& a) {
    const auto start = a.get<record::UtcDateTime>(0);
    const auto stop = a.get<record::UtcDateTime>(1);
    if (a.get<bool>(2)) return refuse_historical();
    // The synthetic provider places every time, so neither lookup fails.
    auto time = simulator::SimulationTime::from_timestamps(start, stop, simulator::BlockProvider{});
    // A failed lookup becomes a Simulator-kind ModuleError from the engine's error.
    if (!time) return err(ModuleError::from_error(ModuleErrorKind::Simulator, std::move(time).error().into_error()));
    return py::wrap(PySimulationTime{std::move(*time)});
}

Result<std::uint64_t, ModuleError> start_block(const PySimulationTime& self) {
    const auto* time = OMBRELIX_TRY(simulation_time_of(self));
    return time->start_block.value;
}

Result<std::optional<std::uint64_t>, ModuleError> stop_block(const PySimulationTime& self) {
    const auto* time = OMBRELIX_TRY(simulation_time_of(self));
    // An absent stop block is a success holding an empty optional, which Python sees as None.
    if (!time->stop_block) return std::optional<std::uint64_t>{};
    return std::optional<std::uint64_t>{time->stop_block->value};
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
