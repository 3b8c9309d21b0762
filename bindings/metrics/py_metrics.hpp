#pragma once
// The Python class Metrics: a read view of the metric series recorded so far, lent to a Python generator's
// `next` for the length of that call.
#include "bindings/py/classes.hpp"
#include "ombrelix/core/owned_ref.hpp"
#include "ombrelix/simulator/metrics.hpp"

namespace ombrelix::bindings {

struct PyMetrics {
    core::RefHandle<simulator::Metrics> inner;
};

}  // namespace ombrelix::bindings

template <>
ombrelix::py::ClassDef ombrelix::py::class_def<ombrelix::bindings::PyMetrics>();
