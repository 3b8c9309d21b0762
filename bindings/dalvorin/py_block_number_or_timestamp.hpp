#pragma once
// BlockNumberOrTimestamp (module "dalvorin"): a query bound made by block_number(n) or timestamp(t) and
// passed to the data provider's range and slot0 queries.
#include "bindings/py/classes.hpp"
#include "ombrelix/core/block_number_or_timestamp.hpp"

namespace ombrelix::py {
template <>
ClassDef class_def<core::BlockNumberOrTimestamp>();
}  // namespace ombrelix::py
