/*
 * Implements the engine side of a Python-backed protocol. Each call takes the interpreter lock,
 * turns its inputs into Python objects or lent views, calls the held object's method through
 * call_method, and converts the result back. Failures are built as ModuleError inside an
 * immediately invoked lambda, so the return trace shows them as they are; afterwards engine_error
 * turns them into the engine's Error. The observable methods hand the held object and this file's
 * trace target to the shared observable calls. The record description and debug_text list the same
 * three fields in the same order.
 */
#include "bindings/object_binding/protocol_binding.hpp"

#include "bindings/object_binding/lent_views.hpp"
#include "bindings/object_binding/observable_calls.hpp"
#include "bindings/object_binding/python_call.hpp"
#include "bindings/payload/pickled_object.hpp"
#include "bindings/py/interrupt.hpp"
#include "bindings/py/record_value.hpp"
#include "bindings/trace_return.hpp"
#include "bindings/tx_request/sender_text.hpp"
#include "bindings/tx_request/tx_request_conversions.hpp"
#include "ombrelix/core/debug_formatter.hpp"
#include "ombrelix/core/empty_state.hpp"
#include "ombrelix/record/record.hpp"
#include "ombrelix/simulator/protocol_state.hpp"

namespace ombrelix::bindings {
namespace {

// Names the span and the return trace of every method here; the observable calls get it too, so
// their spans are filed under it.
constexpr std::string_view kTarget = "ombrelix::object_binding::protocol_binding";

// Formats the error side of build_tx_payload's return trace.
std::string module_error_text(const ModuleError& e) { return e.debug(); }

}  // namespace

const record::RecordDesc& describe(record::Tag<ProtocolBindingFields>) {
    using T = ProtocolBindingFields;
    // A function-local static, so it is built once on first use and then shared. The inner object
    // is written and read in its pickled form through PickledForm, not directly.
    static const auto desc = record::RecordBuilder<T>("ProtocolBinding")
                                 .field("inner", &T::inner, record::with<PickledForm>)
                                 .field("id", &T::id)
                                 .field("is_observable", &T::is_observable)
                                 .build();
    return desc;
}

std::string ProtocolBinding::debug_text() const {
    std::string out;
    core::DebugFormatter f(out);
    f.record("ProtocolBinding")
        .field("inner", core::DebugRaw{fields_.inner.debug_text()})
        .field("id", fields_.id)
        .field("is_observable", fields_.is_observable)
        .finish();
    return out;
}

// Writes all of fields_ through the record codec; read_protocol_binding reads the same
// ProtocolBindingFields back.
void ProtocolBinding::write_record(record::Writer& w) const { record::Codec<ProtocolBindingFields>::write(w, fields_); }

std::unique_ptr<simulator::ProtocolState> ProtocolBinding::new_state() const {
    // The protocol keeps nothing of its own in the simulation, so every new state is an
    // EmptyState.
    return simulator::make_protocol_state(core::EmptyState{});
}

Result<simulator::TxRequest, Error> ProtocolBinding::build_tx_payload(core::SharedStr source,
                                                                      const core::EthAddr& sender,
                                                                      const record::Value& args) const {
    const log::Span span(log::Level::Trace, kTarget, "build_tx_payload");
    // Any early return inside the lambda, whether through OMBRELIX_TRY or a caught exception,
    // still reaches the return trace and the single conversion to Error below.
    auto result = [&]() -> Result<simulator::TxRequest, ModuleError> {
        // Destroyed when the lambda returns, so the lock covers both the call and the reading of
        // its returned object.
        const py::GilAcquire gil;
        py::Ref returned;
        try {
            py::Ref source_text = py::to_py(source.view());
            py::Ref sender_py = py::to_py(sender_text(sender));
            py::Ref arguments = py::value_to_py(args);
            returned = OMBRELIX_TRY(call_method(fields_.inner.get(), BindingMethod::BuildTxPayload,
                                                {source_text.get(), sender_py.get(), arguments.get()}));
        } catch (const py::PyErrorSet&) {
            // Only the argument conversions throw here; a Python exception from the method itself
            // comes back from call_method as an error and leaves through OMBRELIX_TRY instead.
            return err(
                ModuleError(ModuleErrorKind::ObjectConversion, exception_text(py::take_raised_exception().get())));
        }
        // Declared outside the try so it outlives it; a failure to read the returned object's
        // attributes becomes a binding error built from the raised exception.
        PyTxRequest request;
        try {
            request = extract_py_tx_request(returned.get());
        } catch (const py::PyErrorSet&) {
            return err(ModuleError::binding_from_raised());
        }
        // The conversion into the engine's TxRequest can itself fail with a ModuleError.
        return try_into(std::move(request));
    }();
    // Traced before the conversion to Error, so the trace shows the module error's own debug text.
    trace_return(kTarget, [&] {
        return result_debug_text(
            result, [](const simulator::TxRequest& r) { return r.debug_text(); }, module_error_text);
    });
    if (!result.ok()) return err(engine_error(result.error()));
    return std::move(result).value();
}

Result<void, Error> ProtocolBinding::execute_tx(const simulator::SimulationTime& time, std::uint64_t block,
                                                simulator::SharedStateCtx& ctx, simulator::TxRequest&& request) const {
    const log::Span span(log::Level::Trace, kTarget, "execute_tx");
    // Traced here because the request is moved into the Python conversion just below and cannot be
    // read afterwards.
    OMBRELIX_TRACE(kTarget, "{}", request.debug_text());
    auto result = [&]() -> Result<void, ModuleError> {
        const py::GilAcquire gil;
        // Converting first means a request with the wrong payload fails before any view is lent or
        // any method is called.
        PyTxRequest python_request = OMBRELIX_TRY(try_from(std::move(request)));
        // Declared after the lock, so it is destroyed first, while the lock is still held.
        LentViews views;
        try {
            py::Ref clock_view = views.clock(time, block);
            // The state is lent through the context's revertible view, unlike the generator's
            // next, which lends the shared state mutably.
            py::Ref state_view = views.revertible_shared_state(ctx);
            py::Ref request_object = py::wrap(std::move(python_request));
            OMBRELIX_TRY(call_method(fields_.inner.get(), BindingMethod::ExecuteTx,
                                     {clock_view.get(), state_view.get(), request_object.get()}));
        } catch (const py::PyErrorSet&) {
            // Exceptions thrown while building the views or wrapping the request become a binding
            // error built from the raised exception.
            return err(ModuleError::binding_from_raised());
        }
        return {};
    }();
    // The method's return value is not kept, so a success traces as Ok(()).
    trace_return(kTarget, [&] { return result.ok() ? std::string("Ok(())") : "Err(" + result.error().debug() + ")"; });
    if (!result.ok()) return err(engine_error(result.error()));
    return {};
}

Result<std::optional<fields::ObservableRegistration>, Error> ProtocolBinding::registration() const {
    return call_register(fields_.inner.get(), kTarget);
}

Result<fields::ObservableDescription, Error> ProtocolBinding::describe(
    const fields::SimulatorRegistry& registry) const {
    return call_describe(fields_.inner.get(), registry, kTarget);
}

Result<simulator::ObservedValues, Error> ProtocolBinding::observe(
    std::optional<std::span<const fields::SimulationField>> requested, const simulator::SimulationTime& time,
    std::uint64_t block, const simulator::SharedStateRef& shared) const {
    return call_observe(fields_.inner.get(), requested, time, block, shared, kTarget);
}

Result<std::unique_ptr<simulator::Protocol>, record::ReadError> read_protocol_binding(record::Reader& r) {
    // A read error in the fields leaves through OMBRELIX_TRY before any binding is made.
    return std::make_unique<ProtocolBinding>(OMBRELIX_TRY(record::read_new<ProtocolBindingFields>(r)));
}

}  // namespace ombrelix::bindings
