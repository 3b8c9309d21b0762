/*
 * Calls the Python methods of an observable binding for registration, description and observation,
 * and converts their results to engine values. Each call takes the GIL, lends the engine values
 * through a LentViews that lives only for that call, and turns any Python failure into an engine
 * Error. A trace span covers the call, and the result is traced on return, success or failure.
 */
#include "bindings/object_binding/observable_calls.hpp"

#include "bindings/metrics/py_metric_name.hpp"
#include "bindings/metrics/py_observable_description.hpp"
#include "bindings/object_binding/lent_views.hpp"
#include "bindings/object_binding/python_call.hpp"
#include "bindings/py/classes.hpp"
#include "bindings/trace_return.hpp"
#include "ombrelix/simulator/observable_description_texts.hpp"

namespace ombrelix::bindings {
namespace {

// An observed number: an int within 64 bits as it is, anything else through its str() as a decimal text
// (ValueError with the reader's text otherwise).
num::Decimal observed_decimal(PyObject* value) {
    // Fast path for ints: a value fitting in 64 bits becomes a Decimal directly.
    if (PyLong_Check(value)) {
        int overflow = 0;
        const long long v = PyLong_AsLongLongAndOverflow(value, &overflow);
        // -1 is also a valid value, so the pending error is checked to tell a real failure from
        // -1.
        if (v == -1 && PyErr_Occurred()) py::throw_error_set();
        // On overflow, e.g. 2**70, control falls through to the text path, which parses its
        // decimal str(). Floats and other types take that path too: 1.5 becomes "1.5".
        if (overflow == 0) return num::Decimal::from_i64(v);
    }
    auto decimal = num::Decimal::from_str(py::str_of(value));
    if (!decimal.ok()) py::raise_value_error(decimal.error().text());
    return decimal.value();
}

simulator::ObservedValues observed_values(PyObject* result) {
    // A result that is not a dict raises a cast error naming "dict".
    if (!PyDict_Check(result)) py::raise_cast_error(result, "dict");
    simulator::ObservedValues values;
    py::Ref items = py::Ref::check(PyDict_Items(result));  // a snapshot: the conversions may run Python code
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(items.get()); ++i) {
        PyObject* pair = PyList_GET_ITEM(items.get(), i);
        // Each key is read as a MetricName and its field is copied out.
        fields::SimulationField field = py::Borrowed<PyMetricName>(PyTuple_GET_ITEM(pair, 0))->field;
        // Dict keys are distinct, but two MetricNames can hold the same field; insert_or_assign
        // keeps the later value.
        values.insert_or_assign(std::move(field), observed_decimal(PyTuple_GET_ITEM(pair, 1)));
    }
    return values;
}

// None for every field, or a new list of MetricName objects.
py::Ref selection_to_py(std::optional<std::span<const fields::SimulationField>> requested) {
    // A missing selection becomes None, meaning every field is requested.
    if (!requested) return py::to_py(py::None{});
    py::Ref list = py::Ref::check(PyList_New(static_cast<Py_ssize_t>(requested->size())));
    for (std::size_t i = 0; i < requested->size(); ++i)
        PyList_SET_ITEM(list.get(), static_cast<Py_ssize_t>(i), py::wrap(PyMetricName{(*requested)[i]}).release());
    return list;
}

}  // namespace

Result<std::optional<fields::ObservableRegistration>, Error> call_register(PyObject* inner, std::string_view target) {
    const log::Span span(log::Level::Trace, target, "registration");
    auto result = [&]() -> Result<std::optional<fields::ObservableRegistration>, Error> {
        const py::GilAcquire gil;
        // The registration is filled through the view while Python runs register().
        fields::ObservableRegistration registration;
        {
            // Inner scope: the views are dropped, poisoning the view Python may keep, before the
            // registration is moved out below.
            LentViews views;
            py::Ref view;
            try {
                view = views.registration(registration);
            } catch (const py::PyErrorSet&) {
                return err(engine_error(ModuleError::binding_from_raised()));
            }
            auto called = call_method(inner, BindingMethod::Register, {view.get()});
            if (!called.ok()) return err(engine_error(called.error()));
        }
        return std::optional<fields::ObservableRegistration>(std::move(registration));
    }();
    // The result is traced as its debug text, or as an empty string when the registration is
    // empty.
    trace_return(target, [&] {
        return result_debug_text(
            result,
            [](const std::optional<fields::ObservableRegistration>& r) { return r ? r->debug_text() : std::string(); },
            [](const Error& e) { return e.debug_text(); });
    });
    return result;
}

Result<fields::ObservableDescription, Error> call_describe(PyObject* inner, const fields::SimulatorRegistry& registry,
                                                           std::string_view target) {
    const log::Span span(log::Level::Trace, target, "describe");
    // The registry given to Python is traced before the call.
    OMBRELIX_TRACE(target, "MetricRegistry({})", registry.debug_text());
    auto result = [&]() -> Result<fields::ObservableDescription, Error> {
        const py::GilAcquire gil;
        LentViews views;
        PyObservableDescription texts;
        try {
            py::Ref view = views.registry(registry);
            auto called = call_method(inner, BindingMethod::Describe, {view.get()});
            if (!called.ok()) return err(engine_error(called.error()));
            // The texts are copied out of the returned object. A return value that is not a
            // description raises inside the try and becomes a Binding error.
            texts = *py::Borrowed<PyObservableDescription>(called.value().get());
        } catch (const py::PyErrorSet&) {
            return err(engine_error(ModuleError::binding_from_raised()));
        }
        // The texts are checked against the same registry that Python was shown, still under the
        // GIL.
        return simulator::observable_description_from_texts(texts.protocol_ids, texts.aggregation_targets,
                                                            texts.aggregation_outputs, registry);
    }();
    trace_return(target, [&] {
        return result_debug_text(
            result, [](const fields::ObservableDescription& d) { return d.debug_text(); },
            [](const Error& e) { return e.debug_text(); });
    });
    return result;
}

Result<simulator::ObservedValues, Error> call_observe(PyObject* inner,
                                                      std::optional<std::span<const fields::SimulationField>> requested,
                                                      const simulator::SimulationTime& time, std::uint64_t block,
                                                      const simulator::SharedStateRef& shared,
                                                      std::string_view target) {
    const log::Span span(log::Level::Trace, target, "observe");
    auto result = [&]() -> Result<simulator::ObservedValues, Error> {
        const py::GilAcquire gil;
        LentViews views;
        try {
            // The selection, clock and state are built in this order. A failure in any of them
            // raises PyErrorSet and skips the call.
            py::Ref selection = selection_to_py(requested);
            py::Ref clock = views.clock(time, block);
            py::Ref state = views.ref_shared_state(shared);
            auto called = call_method(inner, BindingMethod::Observe, {selection.get(), clock.get(), state.get()});
            if (!called.ok()) return err(engine_error(called.error()));
            // The conversion runs inside the try while the views are still lent, so its Python
            // errors also become Binding errors.
            return observed_values(called.value().get());
        } catch (const py::PyErrorSet&) {
            return err(engine_error(ModuleError::binding_from_raised()));
        }
    }();
    trace_return(target, [&] {
        return result_debug_text(
            result, [](const simulator::ObservedValues& v) { return std::to_string(v.size()) + " values"; },
            [](const Error& e) { return e.debug_text(); });
    });
    return result;
}

}  // namespace ombrelix::bindings
