#pragma once
// The native pool factory's configuration from a JSON value: checked against the schema generated from its
// records (compiled once per thread), read as a simulation and else as a back-test's list of real pools, then
// field-checked.
#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/protocols/uniswap_v3/pool_factory_config.hpp"
#include "ombrelix/record/value.hpp"

namespace ombrelix::config {

// The schema check's report, then the reading ("Invalid JSON after validation" over the reader's error, "data
// did not match any variant of untagged enum SimulationOrBacktest" when neither form reads), then the field
// checks of the form read: a non-empty report is the error, its text the report's.
Result<protocols::UniswapV3FactoryConfig, Error> parse_factory_config(const record::Value& config);

}  // namespace ombrelix::config
