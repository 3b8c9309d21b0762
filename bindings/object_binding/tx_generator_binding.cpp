/*
 * Implements the engine side of a Python-backed transaction generator. next, initialize and
 * required_observables each take the interpreter lock, lend views of the clock, the shared state,
 * the metrics or the registry, call the held object's method by name, and read the returned value
 * into engine types. next reports a SimulatorError; initialize and required_observables report an
 * Error. Every method traces its result once, at its end. The observable methods forward the held
 * object and this file's target to the shared observable calls.
 */
#include "bindings/object_binding/tx_generator_binding.hpp"

#include "bindings/metrics/py_metric_name.hpp"
#include "bindings/object_binding/lent_views.hpp"
#include "bindings/object_binding/observable_calls.hpp"
#include "bindings/object_binding/python_call.hpp"
#include "bindings/payload/pickled_object.hpp"
#include "bindings/trace_return.hpp"
#include "bindings/tx_request/tx_request_conversions.hpp"
#include "ombrelix/core/debug_formatter.hpp"
#include "ombrelix/record/record.hpp"
#include "ombrelix/simulator/simulation_clock.hpp"

namespace ombrelix::bindings {
namespace {

// Names the span and the return trace of every method here; it is also passed to the observable
// calls.
constexpr std::string_view kTarget = "ombrelix::object_binding::tx_generator_binding";

// Formats the error side of the traces in initialize and required_observables, whose lambdas
// already yield an engine Error.
std::string error_text(const Error& e) { return e.debug_text(); }

}  // namespace

const record::RecordDesc& describe(record::Tag<TxGeneratorBindingFields>) {
    using T = TxGeneratorBindingFields;
    // The same layout as the protocol record, with the consumer flag added as a fourth field.
    static const auto desc = record::RecordBuilder<T>("TxGeneratorBinding")
                                 .field("inner", &T::inner, record::with<PickledForm>)
                                 .field("id", &T::id)
                                 .field("is_observable", &T::is_observable)
                                 .field("is_observable_consumer", &T::is_observable_consumer)
                                 .build();
    return desc;
}

std::string TxGeneratorBinding::debug_text() const {
    std::string out;
    core::DebugFormatter f(out);
    f.record("TxGeneratorBinding")
        .field("inner", core::DebugRaw{fields_.inner.debug_text()})
        .field("id", fields_.id)
        .field("is_observable", fields_.is_observable)
        .field("is_observable_consumer", fields_.is_observable_consumer)
        .finish();
    return out;
}

// Writes all of fields_; read_tx_generator_binding reads the same ProtocolBindingFields-style
// struct back.
void TxGeneratorBinding::write_record(record::Writer& w) const {
    record::Codec<TxGeneratorBindingFields>::write(w, fields_);
}

// The pending requests are left unnamed and are never passed to the Python method.
Result<simulator::WithNextBlock<std::vector<simulator::TxRequest>>, simulator::SimulatorError> TxGeneratorBinding::next(
    const simulator::SimulationClock& clock, simulator::SharedState& shared, std::span<const simulator::TxRequest>,
    const simulator::Metrics& metrics) {
    using Out = simulator::WithNextBlock<std::vector<simulator::TxRequest>>;
    const log::Span span(log::Level::Trace, kTarget, "next");
    // Yields ModuleError, which is converted once at the end into a generic SimulatorError.
    auto result = [&]() -> Result<Out, ModuleError> {
        const py::GilAcquire gil;
        LentViews views;
        py::Ref returned;
        try {
            // The clock view is built from the clock's time and current block, the same pair that
            // execute_tx gets in the protocol binding.
            py::Ref clock_view = views.clock(clock.time(), clock.current_block());
            py::Ref state_view = views.mut_shared_state(shared);
            py::Ref metrics_view = views.metrics(metrics);
            // An interrupt is a failure too: the step sees that its caller was interrupted, ends there and
            // asks this generator again when the run goes on.
            returned = OMBRELIX_TRY(call_method(fields_.inner.get(), BindingMethod::Next,
                                                {clock_view.get(), state_view.get(), metrics_view.get()}));
        } catch (const py::PyErrorSet&) {
            return err(ModuleError::binding_from_raised());
        }
        // Reads the returned pair as the Python requests plus an optional block; for example ([a,
        // b], 12) gives two requests and block 12, and ([], None) gives no requests and no block.
        std::pair<std::vector<PyTxRequest>, std::optional<std::uint64_t>> read;
        try {
            read = read_next_result(returned.get());
        } catch (const py::PyErrorSet&) {
            return err(ModuleError::binding_from_raised());
        }
        // Converts each Python request into the engine's request; a failed conversion leaves early
        // through OMBRELIX_TRY as a ModuleError.
        std::vector<simulator::TxRequest> requests = OMBRELIX_TRY(collect_engine_requests(std::move(read.first)));
        // NextBlock::of makes the engine's next block from the optional number.
        return Out{std::move(requests), simulator::NextBlock::of(read.second)};
    }();
    trace_return(kTarget, [&] {
        return result_debug_text(
            result,
            [](const Out& o) { return std::to_string(o.now.size()) + " requests, " + o.next_block.debug_text(); },
            [](const ModuleError& e) { return e.debug(); });
    });
    // The module error's text is wrapped twice: first into Error, then into a generic
    // SimulatorError.
    if (!result.ok()) return err(simulator::SimulatorError::generic(engine_error(result.error())));
    return std::move(result).value();
}

Result<std::optional<fields::ObservableRegistration>, Error> TxGeneratorBinding::registration() const {
    return call_register(fields_.inner.get(), kTarget);
}

Result<fields::ObservableDescription, Error> TxGeneratorBinding::describe(
    const fields::SimulatorRegistry& registry) const {
    return call_describe(fields_.inner.get(), registry, kTarget);
}

Result<simulator::ObservedValues, Error> TxGeneratorBinding::observe(
    std::optional<std::span<const fields::SimulationField>> requested, const simulator::SimulationTime& time,
    std::uint64_t block, const simulator::SharedStateRef& shared) const {
    return call_observe(fields_.inner.get(), requested, time, block, shared, kTarget);
}

// The start time is ignored; only the registry is lent to Python.
Result<void, Error> TxGeneratorBinding::initialize(const fields::SimulatorRegistry& registry,
                                                   const record::UtcDateTime&) {
    const log::Span span(log::Level::Trace, kTarget, "initialize");
    // This lambda yields Error directly, so a failed call is converted where it happens rather
    // than at the end.
    auto result = [&]() -> Result<void, Error> {
        const py::GilAcquire gil;
        LentViews views;
        try {
            py::Ref view = views.registry(registry);
            auto called = call_method(fields_.inner.get(), BindingMethod::Initialize, {view.get()});
            // On success the returned object is dropped unread.
            if (!called.ok()) return err(engine_error(called.error()));
        } catch (const py::PyErrorSet&) {
            return err(engine_error(ModuleError::binding_from_raised()));
        }
        return {};
    }();
    trace_return(kTarget,
                 [&] { return result.ok() ? std::string("Ok(())") : "Err(" + error_text(result.error()) + ")"; });
    return result;
}

// Calls the Python method consume; the engine-facing name differs.
Result<simulator::WithNextBlock<simulator::FieldSet>, Error> TxGeneratorBinding::required_observables(
    const fields::SimulatorRegistry& registry, const simulator::SimulationClock& clock) {
    using Out = simulator::WithNextBlock<simulator::FieldSet>;
    const log::Span span(log::Level::Trace, kTarget, "required_observables");
    auto result = [&]() -> Result<Out, Error> {
        const py::GilAcquire gil;
        LentViews views;
        try {
            py::Ref registry_view = views.registry(registry);
            py::Ref clock_view = views.clock(clock.time(), clock.current_block());
            auto called =
                call_method(fields_.inner.get(), BindingMethod::Consume, {registry_view.get(), clock_view.get()});
            if (!called.ok()) return err(engine_error(called.error()));
            // Splits the returned pair; each item of the sequence is viewed as a PyMetricName and
            // contributes its field, and the second element gives the optional block.
            auto [names, block] = read_sequence_pair<fields::SimulationField>(
                called.value().get(), [](PyObject* item) { return py::Borrowed<PyMetricName>(item)->field; });
            // The names are copied into a FieldSet, and the block becomes a NextBlock in the same
            // way as in next.
            return Out{simulator::FieldSet(names.begin(), names.end()), simulator::NextBlock::of(block)};
        } catch (const py::PyErrorSet&) {
            // A Python exception thrown while lending the views or reading the pair becomes a
            // binding error built from the raised exception.
            return err(engine_error(ModuleError::binding_from_raised()));
        }
    }();
    trace_return(kTarget, [&] {
        return result_debug_text(
            result, [](const Out& o) { return std::to_string(o.now.size()) + " fields, " + o.next_block.debug_text(); },
            error_text);
    });
    return result;
}

Result<std::unique_ptr<simulator::TxGenerator>, record::ReadError> read_tx_generator_binding(record::Reader& r) {
    // A read error in the fields leaves through OMBRELIX_TRY before any binding is made.
    return std::make_unique<TxGeneratorBinding>(OMBRELIX_TRY(record::read_new<TxGeneratorBindingFields>(r)));
}

}  // namespace ombrelix::bindings
