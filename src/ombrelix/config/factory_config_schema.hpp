#pragma once
// The JSON-schema documents of the native pool factory's configuration: the root document of the
// simulation-or-back-test configuration (checked before a configuration value is read) and the document of
// one pool's initial state (what the Python factory's `one_schema` shows). Each call generates afresh.
#include <string>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/config/schema_generator.hpp"
#include "ombrelix/record/value.hpp"

namespace ombrelix::config {

record::Value factory_config_schema();
record::Value initial_state_schema();

// The initial-state document as indented JSON, definitions, properties and required names in byte order.
Result<std::string, Error> initial_state_schema_text();

// The definitions of the shared texts, for other documents.
record::Value token_symbol_subschema(SchemaGenerator& generator);
record::Value identifier_or_addr_subschema(SchemaGenerator& generator);
record::Value decimal_subschema(SchemaGenerator& generator);

}  // namespace ombrelix::config
