/*
 * Builds the JSON Schema of a decimal: a value is valid as either a JSON number or a string
 * matching the decimal's text pattern.
 */
#include "ombrelix/num/decimal_schema.hpp"

#include <string>

#include "ombrelix/num/decimal.hpp"

namespace ombrelix::num {

record::Value decimal_json_schema() {
    record::Value number = record::Value::map();
    number.push_entry(record::Value::str("type"), record::Value::str("number"));
    record::Value text = record::Value::map();
    text.push_entry(record::Value::str("type"), record::Value::str("string"));
    text.push_entry(record::Value::str("pattern"), record::Value::str(std::string(Decimal::kSchemaPattern)));
    record::Value schema = record::Value::map();
    // A number never satisfies the string branch and a string never satisfies the number branch,
    // so oneOf accepts exactly the values either branch accepts.
    schema.push_entry(record::Value::str("oneOf"), record::Value::seq({std::move(number), std::move(text)}));
    return schema;
}

}  // namespace ombrelix::num
