#pragma once
// The Python class SingleStepObservables: what one step of iterating a Simulator gives, the block, its
// time and its observables keyed by metric name.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bindings/py/classes.hpp"
#include "ombrelix/num/decimal.hpp"
#include "ombrelix/record/date_time.hpp"

namespace ombrelix::bindings {

struct PySingleStepObservables {
    std::uint64_t block = 0;
    record::UtcDateTime time;
    std::vector<std::pair<std::string, std::optional<num::Decimal>>> observables;
};

}  // namespace ombrelix::bindings

template <>
ombrelix::py::ClassDef ombrelix::py::class_def<ombrelix::bindings::PySingleStepObservables>();
