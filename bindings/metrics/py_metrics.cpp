#include "bindings/metrics/py_metrics.hpp"

#include "bindings/docstrings.hpp"
#include "bindings/metrics/py_metric_name.hpp"

namespace ombrelix::bindings {
namespace {

// The series' last value; none without a series, for an empty one, or when the last point has no value
// (earlier values are not consulted).
py::Ref get(const PyMetrics& self, const py::Args& a) {
    const fields::SimulationField field = a.get<py::Borrowed<PyMetricName>>(0)->field;
    std::optional<num::Decimal> value;
    {
        auto metrics = self.inner.borrow();
        const simulator::MetricSeries* series = metrics->find(field);
        if (series && !series->empty()) value = series->back().value;
    }
    return value ? py::make_decimal(value->to_string()) : py::to_py(py::None{});
}

}  // namespace
}  // namespace ombrelix::bindings

namespace ombrelix::py {

template <>
ClassDef class_def<bindings::PyMetrics>() {
    using namespace bindings;
    ClassDef def = documented_class(docs::ombrelix::Metrics, "ombrelix", "ombrelix::metrics::Metrics");
    def.methods = {documented_method<&get>(docs::Metrics::get)};
    return def;
}

}  // namespace ombrelix::py
