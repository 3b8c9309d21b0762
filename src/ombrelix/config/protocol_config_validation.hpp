#pragma once
// The field checks of the native pool factory's configuration, run after it has been read: a simulation's
// custom pools' fee tiers, amounts and token symbols, every pool's name, and the random-generation
// parameters (frequency, tick spacing, value distributions), each breach with its path from [0].
#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/core/validation_report.hpp"
#include "ombrelix/protocols/uniswap_v3/pool_factory_config.hpp"

namespace ombrelix::config {

// The checks of the form read (simulation or back-test): a non-empty report is the error, its text the
// report's.
Result<void, Error> check_factory_config(const protocols::UniswapV3FactoryConfig& config);

core::ValidationReport validate_protocol_config(const protocols::UniswapV3Protocol& config);

// A back-test's real pools: every pool's name, from [0].pools.
core::ValidationReport validate_backtest_config(const protocols::Pools<protocols::UniswapV3HistoricalState>& config);

// One custom pool's start under `path` (the pool entry's "data").
void validate_custom_state(const protocols::UniswapV3CustomState& state, const core::ValidationPath& path,
                           core::ValidationReport& report);

// One generation entry under `path` (the entry's key, checked by the caller).
void validate_generation_params(const protocols::TransactionGenerationParams& params, const core::ValidationPath& path,
                                core::ValidationReport& report);

}  // namespace ombrelix::config
