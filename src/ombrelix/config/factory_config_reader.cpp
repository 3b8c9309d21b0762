/*
 * Turns a JSON value into the pool factory's configuration in a fixed order: compile the schema,
 * validate the value against it, turn a non-empty report into an error, read the typed form, then
 * run the field checks.
 */
#include "ombrelix/config/factory_config_reader.hpp"

#include <string>
#include <utility>

#include "ombrelix/config/protocol_config_validation.hpp"
#include "ombrelix/config/schema_validation.hpp"
#include "ombrelix/protocols/uniswap_v3/pool_factory_config_form.hpp"
#include "ombrelix/record/record.hpp"

namespace ombrelix::config {

Result<protocols::UniswapV3FactoryConfig, Error> parse_factory_config(const record::Value& config) {
    OMBRELIX_TRY(compile_factory_config_schema());
    const SchemaValidation outcome = OMBRELIX_TRY(validate_against_schema(kFactoryConfigSchemaKey, config));
    OMBRELIX_TRY(validation_report_to_error(outcome));
    auto read = record::from_value<protocols::UniswapV3FactoryConfig>(config, record::ValueFlavor::json_value());
    // Reaching this means the schema accepted a value the record reader still rejects; the
    // reader's text is kept under this context.
    if (!read.ok()) return err(Error(read.error().text()).context("Invalid JSON after validation"));
    OMBRELIX_TRY(check_factory_config(*read));
    return std::move(read).value();
}

}  // namespace ombrelix::config
