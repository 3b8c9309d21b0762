#pragma once
// The JSON-schema body of a decimal in generated configuration schemas (definition name "Decimal"): a number,
// or a text in the decimal literal form (the pattern is anchored at the start only).
#include "ombrelix/record/value.hpp"

namespace ombrelix::num {

// {"oneOf": [{"type": "number"}, {"type": "string", "pattern": Decimal::kSchemaPattern}]}
record::Value decimal_json_schema();

}  // namespace ombrelix::num
