/*
 * Gives Python a read-only view of the lent SimulationTime. Each method borrows `inner` only for
 * the length of its own lookup: it reads the start and stop blocks, converts between block numbers
 * and UTC times, or builds a clock at a given block. Engine lookups return results that
 * simulator_result turns into ModuleError. first_block and first_time give None when knows_blocks
 * rules the provider out. The class definition at the end registers these functions as methods,
 * and text_form as the repr.
 */
#include "bindings/simulation/py_ref_simulation_time.hpp"

#include "bindings/docstrings.hpp"
#include "bindings/simulation/simulator_result.hpp"

namespace ombrelix::bindings {
namespace {

using simulator::SimulatorError;
using simulator::SimulatorErrorKinds;

// The whole seconds of the years -262,143 to 262,142 (from the first second of the first year).
constexpr std::int64_t kFirstTimestamp = -8'334'601'228'800;
constexpr std::int64_t kLastTimestamp = 8'210'266'876'799;

// Gives the raw block number; the borrow ends with the statement.
std::uint64_t start_block(const PyRefSimulationTime& self) { return self.inner.borrow()->start_block.value; }

std::optional<std::uint64_t> stop_block(const PyRefSimulationTime& self) {
    auto time = self.inner.borrow();
    // Gives None when the time has no stop block.
    if (!time->stop_block) return std::nullopt;
    return time->stop_block->value;
}

py::Ref start_time(const PyRefSimulationTime& self) {
    // The temporary borrow ends with this statement, so it is released before the Python datetime
    // is built.
    const record::UtcDateTime start = self.inner.borrow()->start_time();
    return py::datetime_from_utc(start);
}

Result<std::uint64_t, ModuleError> block_at(const PyRefSimulationTime& self, const py::Args& a) {
    // Takes the first argument as a UtcDateTime; the engine's failure to place it comes back
    // through simulator_result.
    const auto at = a.get<record::UtcDateTime>(0);
    return simulator_result(self.inner.borrow()->block_at(at));
}

Result<std::uint64_t, ModuleError> block_at_timestamp(const PyRefSimulationTime& self, const py::Args& a) {
    const auto timestamp = a.get<std::int64_t>(0);
    // A timestamp of -8'334'601'228'801, one below kFirstTimestamp, stops here as InvalidTimeStamp
    // carrying that value and never reaches block_at.
    if (timestamp < kFirstTimestamp || timestamp > kLastTimestamp)
        return err(simulator_module_error(SimulatorError(SimulatorErrorKinds::InvalidTimeStamp{timestamp})));
    return simulator_result(self.inner.borrow()->block_at(record::UtcDateTime{timestamp, 0}));
}

// The provider's first block and time; none for a historical provider that fetched nothing.
bool knows_blocks(const simulator::SimulationTime& time) {
    // get_if gives null for any provider other than DalvorinBlockProvider, so such providers
    // always count as knowing their blocks. A Dalvorin provider counts only once its cache holds
    // something.
    const auto* fetched = std::get_if<simulator::DalvorinBlockProvider>(&time.block_provider);
    return !fetched || !fetched->cache.empty();
}

std::optional<std::uint64_t> first_block(const PyRefSimulationTime& self) {
    auto time = self.inner.borrow();
    // Checked first, so an empty fetched cache gives None and first_block is never asked of it.
    if (!knows_blocks(*time)) return std::nullopt;
    return time->block_provider.first_block();
}

py::Ref first_time(const PyRefSimulationTime& self) {
    // Filled inside the inner block so that the borrow ends before py::datetime_from_utc runs.
    std::optional<record::UtcDateTime> first;
    {
        auto time = self.inner.borrow();
        if (knows_blocks(*time)) first = time->block_provider.first_timestamp();
    }
    return first ? py::datetime_from_utc(*first) : py::to_py(py::None{});
}

// Shared by time_at and timestamp_at; a block the engine cannot place becomes a ModuleError.
Result<record::UtcDateTime, ModuleError> time_of(const PyRefSimulationTime& self, std::uint64_t block) {
    return simulator_result(self.inner.borrow()->timestamp_at(block));
}

Result<py::Ref, ModuleError> time_at(const PyRefSimulationTime& self, const py::Args& a) {
    // OMBRELIX_TRY returns the error at once, before any conversion.
    const auto time = OMBRELIX_TRY(time_of(self, a.get<std::uint64_t>(0)));
    return py::datetime_from_utc(time);
}

Result<std::int64_t, ModuleError> timestamp_at(const PyRefSimulationTime& self, const py::Args& a) {
    const auto time = OMBRELIX_TRY(time_of(self, a.get<std::uint64_t>(0)));
    // Only the whole seconds reach Python.
    return time.seconds;
}

py::Ref clock_at(const PyRefSimulationTime& self, const py::Args& a) {
    // clone_handle gives the clock its own handle on the lent time instead of a borrow taken now;
    // the block is passed on unchecked.
    return make_clock(self.inner.clone_handle(), a.get<std::uint64_t>(0));
}

// With start 100 and stop 200 this gives "SimulationTime { start_block: 100, stop_block: Some(200)
// }"; with no stop block it ends in "stop_block: None }".
std::string text_form(const PyRefSimulationTime& self) {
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
    // text_form fills the repr slot.
    def.slots = {unary_slot<&text_form>(Py_tp_repr)};
    return def;
}

}  // namespace ombrelix::py
