/*
 * Exposes a simulation time to Python as RefSimulationTime, reaching the engine's SimulationTime
 * through a handle borrowed for each query. Block and time lookups go to the engine and turn its
 * failures into SimulatorError module errors. Date-time results become UTC datetime objects. Each
 * query runs inside traced, and date-time results pass a text formatter for the return event.
 */
#include "bindings/time/py_ref_simulation_time.hpp"

#include "bindings/docstrings.hpp"
#include "bindings/simulator_result.hpp"
#include "bindings/trace_return.hpp"

namespace ombrelix::bindings {
namespace {

using simulator::SimulatorError;
using simulator::SimulatorErrorKinds;

// The whole seconds of the years -262,143 to 262,142 (from the first second of the first year).
constexpr std::int64_t kFirstTimestamp = -8'334'601'228'800;
constexpr std::int64_t kLastTimestamp = 8'210'266'876'799;

// Every method but the text form runs in a TRACE span named after it and ends with a "return" event holding
// its result's debug text before it becomes a Python object.
constexpr std::string_view kTarget = "ombrelix::simulation_time::r#ref";

// Forwards the body and, when given, the formatter that renders its result for the return event.
template <class... Body>
auto traced(std::string_view method, Body&&... body) {
    return traced_call(kTarget, method, std::forward<Body>(body)...);
}

// Date-times appear in return events as RFC 3339 text.
std::string time_text(const record::UtcDateTime& time) { return record::format_rfc3339(time); }

// Mirrors an optional's debug form: Some(text) or None.
std::string optional_time_text(const std::optional<record::UtcDateTime>& time) {
    return time ? "Some(" + time_text(*time) + ")" : std::string("None");
}

std::string time_result_text(const Result<record::UtcDateTime, ModuleError>& result) {
    return result_debug_text(result, time_text, [](const ModuleError& error) { return error.debug(); });
}

std::uint64_t start_block(const PyRefSimulationTime& self) {
    return traced("start_block", [&] { return self.inner.borrow()->start_block.value; });
}

std::optional<std::uint64_t> stop_block(const PyRefSimulationTime& self) {
    return traced("stop_block", [&] { return self.inner.borrow()->stop_block_number(); });
}

py::Ref start_time(const PyRefSimulationTime& self) {
    const record::UtcDateTime start =
        traced("start_time", [&] { return self.inner.borrow()->start_time(); }, time_text);
    return py::datetime_from_utc(start);
}

Result<std::uint64_t, ModuleError> block_at(const PyRefSimulationTime& self, const py::Args& a) {
    const auto at = a.get<record::UtcDateTime>(0);
    return traced("block_at", [&] { return simulator_result(self.inner.borrow()->block_at(at)); });
}

Result<std::uint64_t, ModuleError> block_at_timestamp(const PyRefSimulationTime& self, const py::Args& a) {
    const auto timestamp = a.get<std::int64_t>(0);
    return traced("block_at_timestamp", [&]() -> Result<std::uint64_t, ModuleError> {
        // The range is checked before a UtcDateTime is made. For example -8,334,601,228,801 fails
        // as InvalidTimeStamp without reaching the engine, while -8,334,601,228,800 is looked up.
        if (timestamp < kFirstTimestamp || timestamp > kLastTimestamp)
            return err(simulator_module_error(SimulatorError(SimulatorErrorKinds::InvalidTimeStamp{timestamp})));
        return simulator_result(self.inner.borrow()->block_at(record::UtcDateTime{timestamp, 0}));
    });
}

// The provider's first block and time; none for a historical provider that fetched nothing.
bool knows_blocks(const simulator::SimulationTime& time) {
    // Any provider other than the historical one is taken to know its blocks.
    const auto* fetched = std::get_if<simulator::DalvorinBlockProvider>(&time.block_provider);
    return !fetched || !fetched->cache.empty();
}

std::optional<std::uint64_t> first_block(const PyRefSimulationTime& self) {
    return traced("first_block", [&]() -> std::optional<std::uint64_t> {
        // One borrow covers both the cache check and the provider call.
        auto time = self.inner.borrow();
        if (!knows_blocks(*time)) return std::nullopt;
        return time->block_provider.first_block();
    });
}

py::Ref first_time(const PyRefSimulationTime& self) {
    const auto first = traced(
        "first_time",
        [&]() -> std::optional<record::UtcDateTime> {
            auto time = self.inner.borrow();
            if (!knows_blocks(*time)) return std::nullopt;
            return time->block_provider.first_timestamp();
        },
        optional_time_text);
    // A provider without blocks gives Python None, not an error.
    return first ? py::datetime_from_utc(*first) : py::to_py(py::None{});
}

// Not traced itself: time_at and timestamp_at each call it inside their own span.
Result<record::UtcDateTime, ModuleError> time_of(const PyRefSimulationTime& self, std::uint64_t block) {
    return simulator_result(self.inner.borrow()->timestamp_at(block));
}

Result<py::Ref, ModuleError> time_at(const PyRefSimulationTime& self, const py::Args& a) {
    const auto block = a.get<std::uint64_t>(0);
    // OMBRELIX_TRY comes after traced, so the return event also records an error before it
    // propagates.
    const auto time = OMBRELIX_TRY(traced("time_at", [&] { return time_of(self, block); }, time_result_text));
    return py::datetime_from_utc(time);
}

Result<std::int64_t, ModuleError> timestamp_at(const PyRefSimulationTime& self, const py::Args& a) {
    const auto block = a.get<std::uint64_t>(0);
    return traced("timestamp_at", [&]() -> Result<std::int64_t, ModuleError> {
        const auto time = OMBRELIX_TRY(time_of(self, block));
        // Only the seconds field is returned.
        return time.seconds;
    });
}

py::Ref clock_at(const PyRefSimulationTime& self, const py::Args& a) {
    const auto block = a.get<std::uint64_t>(0);
    // The block is not checked here. The clock holds a clone of the handle and the block number.
    auto clock = traced("clock_at", [&] { return PySimulationClock{self.inner.clone_handle(), block}; });
    return py::wrap(std::move(clock));
}

std::string text_form(const PyRefSimulationTime& self) {
    // Calls the traced getters, so a repr emits a stop_block span and then a start_block span.
    const auto stop = stop_block(self);
    return "SimulationTime { start_block: " + std::to_string(start_block(self)) +
           ", stop_block: " + (stop ? "Some(" + std::to_string(*stop) + ")" : std::string("None")) + " }";
}

}  // namespace
}  // namespace ombrelix::bindings

namespace ombrelix::py {

template <>
ClassDef class_def<bindings::PyRefSimulationTime>() {
    using namespace bindings;
    // Registers RefSimulationTime in module ombrelix with the given qualified name.
    ClassDef def = documented_class(docs::ombrelix::RefSimulationTime, "ombrelix",
                                    "ombrelix::simulation_time::r#ref::PyRefSimulationTime");
    def.methods = {
        documented_method<&start_block>(docs::RefSimulationTime::start_block),
        documented_method<&start_time>(docs::RefSimulationTime::start_time),
        documented_method<&stop_block>(docs::RefSimulationTime::stop_block),
        documented_method<&block_at>(docs::RefSimulationTime::block_at),
        documented_method<&block_at_timestamp>(docs::RefSimulationTime::block_at_timestamp),
        documented_method<&first_block>(docs::RefSimulationTime::first_block),
        documented_method<&first_time>(docs::RefSimulationTime::first_time),
        documented_method<&time_at>(docs::RefSimulationTime::time_at),
        documented_method<&timestamp_at>(docs::RefSimulationTime::timestamp_at),
        documented_method<&clock_at>(docs::RefSimulationTime::clock_at),
    };
    // repr is text_form. No str slot is set, so Python's str falls back to it.
    def.slots = {unary_slot<&text_form>(Py_tp_repr)};
    return def;
}

}  // namespace ombrelix::py
