#include "ombrelix/config/factory_config_reader.hpp"

#include <string>
#include <utility>

#include "ombrelix/base/overloaded.hpp"
#include "ombrelix/config/protocol_config_validation.hpp"
#include "ombrelix/config/schema_validation.hpp"
#include "ombrelix/protocols/uniswap_v3/pool_factory_config_form.hpp"
#include "ombrelix/record/record.hpp"

namespace ombrelix::config {

namespace {

using protocols::UniswapV3FactoryConfig;

core::ValidationReport validate_factory_config(const UniswapV3FactoryConfig& config) {
    return std::visit(
        Overloaded{
            [](const protocols::UniswapV3Protocol& simulation) { return validate_protocol_config(simulation); },
            [](const protocols::Pools<protocols::UniswapV3HistoricalState>& backtest) {
                return validate_backtest_config(backtest);
            },
        },
        config);
}

}  // namespace

Result<UniswapV3FactoryConfig, Error> parse_factory_config(const record::Value& config) {
    OMBRELIX_TRY(compile_factory_config_schema());
    const SchemaValidation outcome = OMBRELIX_TRY(validate_against_schema(kFactoryConfigSchemaKey, config));
    OMBRELIX_TRY(validation_report_to_error(outcome));
    auto read = record::from_value<UniswapV3FactoryConfig>(config, record::ValueFlavor::json_value());
    if (!read.ok()) return err(Error(read.error().text()).context("Invalid JSON after validation"));
    const core::ValidationReport report = validate_factory_config(*read);
    if (!report.empty()) return err(Error(report.text()));
    return std::move(read).value();
}

}  // namespace ombrelix::config
