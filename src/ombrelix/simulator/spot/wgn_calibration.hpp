#pragma once
// The parameters of a white-noise process from a list of daily prices, oldest first: s0 and mean are the
// first price, vol the annualised deviation of the first n - 1 prices (the rolling volatility over
// windows of n - 1 days, its first value).
#include <span>

#include "ombrelix/base/result.hpp"
#include "ombrelix/core/token_symbol_pair.hpp"
#include "ombrelix/simulator/spot/price_processes.hpp"
#include "ombrelix/simulator/spot/process_error.hpp"

namespace ombrelix::simulator {

// Fewer than three prices: CalibrationError "no volatility computed" (a window of one price has no
// deviation); a failure of the series routines: MetricsError.
Result<WGNProcessConfigCalibrated, ProcessError> calibrate_wgn_process(core::TokenSymbolPair pair,
                                                                       std::span<const double> prices);

}  // namespace ombrelix::simulator
