#pragma once
// The Python class ObservableDescription: what a Python protocol or generator returns from `describe`, three
// lists of texts (protocol ids, aggregation targets, aggregation rules) that the simulator reads against the
// filled registry.
#include <string>
#include <vector>

#include "bindings/py/classes.hpp"

namespace ombrelix::bindings {

struct PyObservableDescription {
    std::vector<std::string> protocol_ids;
    std::vector<std::string> aggregation_targets;
    std::vector<std::string> aggregation_outputs;
};

}  // namespace ombrelix::bindings

template <>
ombrelix::py::ClassDef ombrelix::py::class_def<ombrelix::bindings::PyObservableDescription>();
