/*
 * Implements the Python methods of MetricRegistry. Each method borrows the shared
 * SimulatorRegistry read-only for the length of one call. str_to_metric turns text into a
 * MetricName, metric_to_str turns a MetricName back into its text, and all_actors lists the actor
 * names. Parse and lookup failures become MicroLanguage module errors.
 */
#include "bindings/metrics/py_metric_registry.hpp"

#include "bindings/docstrings.hpp"
#include "bindings/metrics/py_metric_name.hpp"
#include "bindings/module_error.hpp"

namespace ombrelix::bindings {
namespace {

Result<py::Ref, ModuleError> str_to_metric(const PyMetricRegistry& self, const py::Args& a) {
    const auto text = a.get<std::string>(0);
    auto field = fields::SimulationField::parse(*self.inner.borrow(), text);
    if (!field) {
        // The rejected text is added as context, so the Python error shows which metric string
        // failed to parse.
        Error error = std::move(field).error().context("trying to parse metric: " + text);
        return err(ModuleError::from_error(ModuleErrorKind::MicroLanguage, error));
    }
    return py::wrap(PyMetricName{std::move(*field)});
}

// A metric of another simulation's registry (a protocol or actor this one does not hold) has no name here.
Result<std::string, ModuleError> metric_to_str(const PyMetricRegistry& self, const py::Args& a) {
    // The field is copied out of the borrowed MetricName before the registry is borrowed, so the
    // two borrows never overlap.
    const fields::SimulationField field = a.get<py::Borrowed<PyMetricName>>(0)->field;
    auto name = self.inner.borrow()->metric_name(field);
    if (!name) return err(ModuleError::from_error(ModuleErrorKind::MicroLanguage, name.error()));
    return std::move(*name);
}

std::vector<std::string> all_actors(const PyMetricRegistry& self) {
    std::vector<std::string> names;
    auto registry = self.inner.borrow();
    // Names come out in the order the registry's actors() yields them.
    for (const auto& actor : registry->actors()) names.emplace_back(actor.text());
    return names;
}

}  // namespace
}  // namespace ombrelix::bindings

namespace ombrelix::py {

template <>
ClassDef class_def<bindings::PyMetricRegistry>() {
    using namespace bindings;
    ClassDef def =
        documented_class(docs::ombrelix::MetricRegistry, "ombrelix", "ombrelix::metric_registry::MetricRegistry");
    def.methods = {
        documented_method<&str_to_metric>(docs::MetricRegistry::str_to_metric),
        documented_method<&metric_to_str>(docs::MetricRegistry::metric_to_str),
        documented_method<&all_actors>(docs::MetricRegistry::all_actors),
    };
    return def;
}

}  // namespace ombrelix::py
