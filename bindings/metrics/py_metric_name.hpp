#pragma once
// The Python class MetricName: one simulation field, immutable, hashable and picklable, so that Python code
// keys metrics by it. Pickled as (MetricName.deserialize, (MessagePack bytes of the field,)).
#include "bindings/py/classes.hpp"
#include "ombrelix/fields/simulation_field.hpp"

namespace ombrelix::bindings {

struct PyMetricName {
    fields::SimulationField field;
};

}  // namespace ombrelix::bindings

template <>
ombrelix::py::ClassDef ombrelix::py::class_def<ombrelix::bindings::PyMetricName>();
