#pragma once
// Checking configuration values against generated JSON schemas with a draft-7 validator. Each thread
// compiles a configuration type's schema once and keeps it (threads never share a compiled schema); a
// failed compilation keeps nothing, so the next check tries again.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/record/value.hpp"

namespace ombrelix::config {

// The key of the native factory's configuration type.
inline constexpr std::string_view kFactoryConfigSchemaKey =
    "simulator_config::protocol_factory::SimulationOrBacktest<simulator_config::v1::simulation_env::uniswap_v3::"
    "UniswapV3Protocol, simulator_config::v1::simulation_env::Pools<simulator_config::v1::simulation_env::"
    "uniswap_v3::UniswapV3HistoricalState>>";

struct SchemaViolation {
    std::string code;
    std::string title;
    std::string path;  // JSON pointer of the offending value
    std::optional<std::string> detail;
    std::string dump;  // the whole violation, multi-line
};

struct SchemaValidation {
    std::vector<SchemaViolation> errors;
    std::vector<std::string> missing;  // references the validator could not resolve
    bool ok() const { return errors.empty() && missing.empty(); }
};

// Compiles the document `generate()` gives under `key` (a constant of the program: the store keeps the view)
// on this thread, unless it is there already:
// "Invalid Schema" (cause: the JSON writer's error) or "Schema compilation error: <validator's text>".
Result<void, Error> compile_schema_for_type(std::string_view key, record::Value (*generate)());
// The factory configuration's schema (factory_config_schema).
Result<void, Error> compile_factory_config_schema();

// Validates against this thread's compiled schema of `key` (compile it first: its absence is an internal
// fault). The validator's own failure is an error, never an abort.
Result<SchemaValidation, Error> validate_against_schema(std::string_view key, const record::Value& value);

// Nothing for a clean outcome; else one "> error code title path detail" line and its "  detail: " dump per
// violation, then one "> missing url" line per unresolved reference.
Result<void, Error> validation_report_to_error(const SchemaValidation& outcome);

// Compiles `root_schema` for this call alone and validates `config` against it: the value back, or the
// error ("Invalid Schema" with cause, the validator's text alone, or the report).
Result<record::Value, Error> validate_against_root_schema(record::Value config, record::Value root_schema);

}  // namespace ombrelix::config
