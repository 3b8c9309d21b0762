#include "bindings/time/py_simulation_clock.hpp"

#include "bindings/docstrings.hpp"
#include "bindings/simulator_result.hpp"
#include "bindings/time/py_ref_simulation_time.hpp"
#include "bindings/trace_return.hpp"
#include "ombrelix/core/signed_duration.hpp"

namespace ombrelix::bindings {

std::string PySimulationClock::debug_text() const {
    return "PySimulationClock { current_block: " + std::to_string(current_block) + ", time: RefHandle { .. } }";
}

py::Ref make_clock(SimulationTimeHandle time, std::uint64_t block) {
    return py::wrap(PySimulationClock{std::move(time), block});
}

namespace {

// Every method runs in a TRACE span named after it and ends with a "return" event holding its result's debug
// text before it becomes a Python object.
constexpr std::string_view kTarget = "ombrelix::simulation_clock";

template <class... Body>
auto traced(std::string_view method, Body&&... body) {
    return traced_call(kTarget, method, std::forward<Body>(body)...);
}

}  // namespace

std::uint64_t clock_current_block(const PySimulationClock& self) {
    return traced("current_block", [&] { return self.current_block; });
}

namespace {

std::uint64_t current_block(const PySimulationClock& self) { return clock_current_block(self); }

std::uint64_t previous_observable_block(const PySimulationClock& self) {
    return traced("previous_observable_block",
                  [&] { return self.current_block == 0 ? std::uint64_t{0} : self.current_block - 1; });
}

// The time of a block; one before a historical provider's first block reads as that block's time. A block
// the provider cannot place otherwise (a synthetic block past kMaxSpacedBlocks) fails as `time_at` does,
// rather than reading as some other block's time.
Result<record::UtcDateTime, ModuleError> block_time(const simulator::SimulationTime& time, std::uint64_t block) {
    auto at = time.timestamp_at(block);
    if (at.ok()) return *at;
    if (at.error().is<simulator::SimulatorErrorKinds::UnderRangeBlockRetrieve>()) {
        return time.block_provider.first_timestamp();
    }
    return err(simulator_module_error(std::move(at).error()));
}

// The "return" text of a time or a span: the value's own form, "Err(..)" for a block without a time.
template <class Text>
auto value_or_error_text(Text text) {
    return [text](const auto& result) { return result.ok() ? text(*result) : "Err(" + result.error().debug() + ")"; };
}

Result<record::UtcDateTime, ModuleError> time_of_block(const PySimulationClock& self) {
    return traced(
        "current_time", [&] { return block_time(*self.time.borrow(), self.current_block); },
        value_or_error_text(&record::format_rfc3339));
}

Result<py::Ref, ModuleError> current_time(const PySimulationClock& self) {
    return py::datetime_from_utc(OMBRELIX_TRY(time_of_block(self)));
}

Result<py::Ref, ModuleError> elapsed_time(const PySimulationClock& self) {
    const auto elapsed = OMBRELIX_TRY(traced(
        "elapsed_time",
        [&]() -> Result<core::SignedDuration, ModuleError> {
            const record::UtcDateTime now = OMBRELIX_TRY(time_of_block(self));
            auto time = self.time.borrow();
            const record::UtcDateTime start = OMBRELIX_TRY(block_time(*time, time->start_block.value));
            return core::SignedDuration::between(now, start);
        },
        value_or_error_text([](const core::SignedDuration& d) { return core::debug_string(d); })));
    return py::timedelta_to_py(elapsed.seconds, elapsed.nanos);
}

py::Ref simulation_time(const PySimulationClock& self) {
    return py::wrap(traced(
        "py_simulation_time", [&] { return PyRefSimulationTime{self.time.clone_handle()}; },
        [](const PyRefSimulationTime&) { return "PyRefSimulationTime { inner: RefHandle { .. } }"; }));
}

std::string text_form(const PySimulationClock& self) {
    return "SimulationClock { current_block: " + std::to_string(self.current_block) + " }";
}

}  // namespace
}  // namespace ombrelix::bindings

namespace ombrelix::py {

template <>
ClassDef class_def<bindings::PySimulationClock>() {
    using namespace bindings;
    ClassDef def =
        documented_class(docs::ombrelix::SimulationClock, "ombrelix", "ombrelix::simulation_clock::PySimulationClock");
    def.frozen = true;
    def.methods = {
        documented_method<&current_block>(docs::SimulationClock::current_block),
        documented_method<&previous_observable_block>(docs::SimulationClock::previous_observable_block),
        documented_method<&current_time>(docs::SimulationClock::current_time),
        documented_method<&elapsed_time>(docs::SimulationClock::elapsed_time),
        documented_method<&simulation_time>(docs::SimulationClock::simulation_time),
    };
    def.slots = {unary_slot<&text_form>(Py_tp_repr)};
    return def;
}

}  // namespace ombrelix::py
