#include "bindings/simulation/py_simulator.hpp"
#include "bindings/payload/deep_copy_scope.hpp"
#include "bindings/payload/pickle_table.hpp"
#include "bindings/payload/pickled_object.hpp"

#include <map>

#include "bindings/docstrings.hpp"
#include "bindings/metrics/py_metric_name.hpp"
#include "bindings/module_error.hpp"
#include "bindings/py/interrupt.hpp"
#include "bindings/py/slots.hpp"
#include "bindings/py/warn.hpp"
#include "bindings/simulation/failed_transactions_warning.hpp"
#include "bindings/simulation/py_single_step_observables.hpp"
#include "bindings/simulation/python_protocol_lookup.hpp"
#include "bindings/simulation/shared_queues_warning.hpp"
#include "bindings/trace_return.hpp"
#include "ombrelix/record/record.hpp"
#include "ombrelix/simulator/simulation_clock.hpp"
#include "ombrelix/simulator/simulator_form.hpp"

namespace ombrelix::bindings {

std::string simulator_return_text(const Result<py::Ref, ModuleError>& simulator) {
    return result_debug_text(
        simulator, [](const py::Ref&) { return std::string("Simulator"); },
        [](const ModuleError& error) { return error.debug(); });
}

namespace {

using simulator::Simulator;

// run, run_with_gil, list_protocols, get_py_protocol, to_json and from_json run in a TRACE span named after
// them, entered once the arguments are converted, and end with a "return" event of their result;
// collect_observables has the span alone.
constexpr std::string_view kTarget = "ombrelix::simulator";

template <class... Body>
auto traced(std::string_view method, Body&&... body) {
    return traced_call(kTarget, method, std::forward<Body>(body)...);
}

// A failing step as Python sees it from run and iteration: the step error's own message, without causes.
ModuleError step_error(const Error& error) {
    return ModuleError(ModuleErrorKind::Simulator, simulator::SimulatorError::generic(error.message()).text());
}

// One step as Python runs it: steps until an observation (true) or the end (false). The observation goes to
// `keep` before anything can raise: the interrupt that ended or paused the step, or one kept from a wait of it,
// and the warning of the call's first block with failed transactions, which a filter may turn into an error,
// raise after it. The step pauses after a block once a signal handler raised (looked for every few
// milliseconds of native work, so Ctrl-C also stops a run in which no callback runs) and after the call's first
// block with failed transactions, to warn of them there; it goes on once the warning is issued.
template <class Keep>
Result<bool, Error> python_step(Simulator& simulator, FailedTransactionsWarnings& warnings, const Keep& keep) {
    for (;;) {
        auto step = simulator.step([&] { return py::poll_interrupt() || warnings.due(); });
        const bool observed = step.ok() && step->has_value();
        if (observed) keep(std::move(**step));
        py::raise_kept_interrupt();
        warnings.after_step();
        if (!step.ok()) return err(std::move(step).error());
        if (observed) return true;
        if (simulator::SimulationClock(simulator.time(), simulator.current_block()).is_finished()) return false;
    }
}

// A step of the run methods, which look for Ctrl-C between steps too (iteration leaves that to Python's own
// loop between its steps).
template <class Keep>
Result<bool, Error> run_step(Simulator& simulator, FailedTransactionsWarnings& warnings, const Keep& keep) {
    auto stepped = python_step(simulator, warnings, keep);
    if (stepped.ok() && *stepped && py::poll_interrupt()) py::raise_kept_interrupt();
    return stepped;
}

// The loop of run and run_with_gil, in the span "run": their observations go.
Result<void, ModuleError> run_steps(PySimulator& self, FailedTransactionsWarnings& warnings) {
    return traced("run", [&]() -> Result<void, ModuleError> {
        self.unreturned = {};
        const auto drop = [](simulator::SingleStepObservables&&) {};
        while (true) {
            auto step = run_step(self.inner, warnings, drop);
            if (!step) return err(step_error(step.error()));
            if (!*step) return {};
        }
    });
}

Result<void, ModuleError> run(PySimulator& self) {
    return with_failed_transactions_warnings(self.inner,
                                             [&](FailedTransactionsWarnings& w) { return run_steps(self, w); });
}

// The same run in a span of its own: both hold the interpreter lock but while a step waits for data.
Result<void, ModuleError> run_with_gil(PySimulator& self) {
    return with_failed_transactions_warnings(self.inner, [&](FailedTransactionsWarnings& w) {
        return traced("run_with_gil", [&] { return run_steps(self, w); });
    });
}

py::Ref collected_to_py(const Simulator& simulator, const UnreturnedObservations::Collected& collected) {
    py::Ref result = py::Ref::check(PyDict_New());
    for (const auto& [field, series] : collected) {
        auto name = simulator.shared_state().registry().metric_name(field);
        if (!name) {
            raise_error(ModuleError::from_error(ModuleErrorKind::SimulatorRun, name.error()));
            py::throw_error_set();
        }
        std::vector<std::int64_t> timestamps;
        std::vector<double> values;
        for (const auto& [block, value] : series) {
            auto time = simulator.time().timestamp_at(block);
            if (!time) continue;  // left out of both lists, which stay aligned
            timestamps.push_back(time->seconds);
            values.push_back(value);
        }
        py::Ref entry = py::to_py_dict(std::vector<std::pair<std::string, py::Ref>>{
            {"block_timestamps", py::to_py(timestamps)}, {"values", py::to_py(values)}});
        if (PyDict_SetItemString(result.get(), name->c_str(), entry.get()) < 0) py::throw_error_set();
    }
    return result;
}

// What a call hands back stays unreturned until nothing can raise in its place any more: the configuration's
// warnings, which the call boundary would otherwise issue after it, go first.
void issue_warnings_before_returning() {
    if (!py::issue_kept_user_warnings()) py::throw_error_set();
}

// Collects the observations of the steps to the end after those an earlier run_to_dict could not return.
Result<py::Ref, ModuleError> collect_steps(PySimulator& self, FailedTransactionsWarnings& warnings) {
    UnreturnedObservations::Collected& collected = self.unreturned.run_to_dict;
    const auto keep = [&](simulator::SingleStepObservables&& step) {
        for (const auto& [field, value] : step.observables)
            if (value) collected[field].emplace_back(step.block, value->to_f64());
    };
    while (true) {
        auto step = run_step(self.inner, warnings, keep);
        if (!step) return err(ModuleError::from_error(ModuleErrorKind::SimulatorRun, step.error()));
        if (!*step) break;
    }
    return collected_to_py(self.inner, collected);
}

Result<py::Ref, ModuleError> run_to_dict(PySimulator& self) {
    self.unreturned.next.reset();
    py::Ref collected = py::value_or_raise(with_failed_transactions_warnings(
        self.inner, [&](FailedTransactionsWarnings& w) { return collect_steps(self, w); }));
    issue_warnings_before_returning();
    self.unreturned.run_to_dict.clear();
    return collected;
}

py::Ref observables_to_py(const Simulator& simulator, const simulator::SingleStepObservables& step) {
    PySingleStepObservables observables{step.block, step.time, {}};
    for (const auto& [field, value] : step.observables) {
        auto name = simulator.shared_state().registry().metric_name(field);
        if (!name) {
            raise_error(ModuleError::from_error(ModuleErrorKind::Simulator, name.error()));
            py::throw_error_set();
        }
        observables.observables.emplace_back(std::move(*name), value);
    }
    return py::wrap(std::move(observables));
}

// One step of an iteration, or the observation an earlier one could not return.
std::optional<py::Ref> next(PySimulator& self) {
    self.unreturned.run_to_dict.clear();
    std::optional<simulator::SingleStepObservables>& observed = self.unreturned.next;
    if (!observed) {
        const auto keep = [&](simulator::SingleStepObservables&& step) { observed = std::move(step); };
        py::value_or_raise(with_failed_transactions_warnings(
            self.inner, [&](FailedTransactionsWarnings& w) -> Result<bool, ModuleError> {
                auto stepped = python_step(self.inner, w, keep);
                if (!stepped) return err(step_error(stepped.error()));
                return *stepped;
            }));
    }
    if (!observed) return std::nullopt;
    py::Ref observables = observables_to_py(self.inner, *observed);
    issue_warnings_before_returning();
    observed.reset();
    return observables;
}

// The held Python objects are pickled together (pickle_table.hpp), after the document is written, into the place
// its first reference keeps for their table.
Result<std::string, ModuleError> to_json(const PySimulator& self) {
    return traced("to_json", [&]() -> Result<std::string, ModuleError> {
        const auto failed = [](const Error& error) { return ModuleError::from_error(ModuleErrorKind::Json, error); };
        PickleTableWriting table;
        auto text = simulator::simulator_to_json(self.inner);
        if (!text) return err(failed(text.error()));
        if (auto sealed = table.seal_into(*text); !sealed) return err(failed(Error(sealed.error())));
        return std::move(*text);
    });
}

Result<py::Ref, ModuleError> from_json(const py::Args& a) {
    const auto text = a.get<std::string>(0);
    const bool allow_pickle = a.get_or<bool>(1, false);
    return traced(
        "from_json",
        [&]() -> Result<py::Ref, ModuleError> {
            // Every reader of pickled objects (generators, protocols, payloads, wallets' metadata) refuses
            // them unless the caller trusts the text.
            const PickleReading pickles(allow_pickle);
            PickleTableReading table;
            auto simulator = simulator::simulator_from_json(text, [&table] { return table.read_again(); });
            if (!simulator) return err(ModuleError::from_error(ModuleErrorKind::Json, simulator.error()));
            return py::wrap(PySimulator{std::move(*simulator)});
        },
        simulator_return_text);
}

// A copy in memory that goes on as the original: every part of the run copied, the observations an interrupted
// call kept too, and the held Python objects (generators, protocols, payloads) by copy.deepcopy with the
// caller's memo, in which the copy's object is entered first (deep_copy_scope.hpp); the first exception of a
// deepcopy is raised as it is.
py::Ref fork_of(const py::Borrowed<PySimulator>& self, PyObject* memo) {
    py::UnfilledInstance<PySimulator> fork;
    DeepCopyScope copies(memo, self.object(), fork.get());
    PySimulator copy{self->inner.clone(), self->unreturned};
    copies.finish();
    return std::move(fork).fill(std::move(copy));
}

// The fork, once the requests it shares with the original are warned of (shared_queues_warning.hpp): a filter
// that turns the warning into an error raises it in place of the fork.
py::Ref deepcopy(const py::Borrowed<PySimulator>& self, const py::Args& a) {
    PyObject* memo = a.get<py::Dict>(0).object;
    SharedQueuesWarning warning(memo);
    py::Ref fork = fork_of(self, memo);
    warning.finish(self.object(), self->inner, fork.get());
    return fork;
}

std::vector<std::string> list_protocols(const PySimulator& self) {
    return traced("list_protocols", [&] {
        std::vector<std::string> ids;
        for (const auto& [id, protocol] : self.inner.shared_state().protocols()) ids.emplace_back(id.text());
        return ids;
    });
}

// "Ok(None)", "Ok(Some(PyObject))" (the object itself is not shown) or the error.
std::string protocol_return_text(const Result<py::Ref, ModuleError>& found) {
    return result_debug_text(
        found, [](const py::Ref& object) { return std::string(object.get() == Py_None ? "None" : "Some(PyObject)"); },
        [](const ModuleError& error) { return error.debug(); });
}

Result<py::Ref, ModuleError> get_py_protocol(const PySimulator& self, const py::Args& a) {
    const auto text = a.get<std::string>(0);
    return traced(
        "get_py_protocol",
        [&]() -> Result<py::Ref, ModuleError> {
            auto id = core::IdentifierOrAddr::create(text);
            if (!id) return err(ModuleError(ModuleErrorKind::Parse, id.error().text()));
            const auto found = self.inner.shared_state().protocols().find(*id);
            if (found == self.inner.shared_state().protocols().end()) return py::to_py(py::None{});
            if (PyObject* object = python_protocol_object(*found->second)) return py::Ref::borrow(object);
            return err(ModuleError(ModuleErrorKind::DownCastProtocol));
        },
        protocol_return_text);
}

void collect_observables(const PySimulator&, const py::Args& a) {
    a.get<std::vector<py::Typed<PyMetricName>>>(0);
    a.get<std::uint64_t>(1);
    const log::Span span(log::Level::Trace, kTarget, "collect_observables");
    py::raise(PyExc_NotImplementedError, "not implemented");
}

}  // namespace
}  // namespace ombrelix::bindings

namespace ombrelix::py {

template <>
ClassDef class_def<bindings::PySimulator>() {
    using namespace bindings;
    ClassDef def;
    def.name = "Simulator";
    def.module = "ombrelix";
    def.doc = class_doc(docs::ombrelix::Simulator);
    def.native_path = "ombrelix::simulator::PySimulator";
    def.methods = {
        documented_method<&run>(docs::Simulator::run),
        documented_method<&run_with_gil>(docs::Simulator::run_with_gil),
        documented_method<&run_to_dict>(docs::Simulator::run_to_dict),
        documented_method<&to_json>(docs::Simulator::to_json),
        documented_static<&from_json>(docs::Simulator::from_json),
        method<&deepcopy>("__deepcopy__", "($self, _memo)", "", "Simulator"),
        documented_method<&list_protocols>(docs::Simulator::list_protocols),
        documented_method<&get_py_protocol>(docs::Simulator::get_py_protocol),
        documented_method<&collect_observables>(docs::Simulator::collect_observables),
    };
    def.slots = iterator_slots<&next>();
    return def;
}

}  // namespace ombrelix::py
