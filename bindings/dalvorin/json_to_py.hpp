#pragma once
// A JSON value of the data library (a pool call's decoded arguments) as Python values: null None, booleans,
// integers of any width int, floats float, texts str, arrays list, objects dict with their keys in order.
#include "bindings/py/ref.hpp"
#include "ombrelix/record/value.hpp"

namespace ombrelix::bindings {

py::Ref json_to_py(const record::Value& value);

}  // namespace ombrelix::bindings
